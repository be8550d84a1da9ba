// The case screen's print requests: Print, Print & Hold, the copies count and
// the forced printer.
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/basBoxes.h"
#include "histology/CasePrint.h"
#include "frame/widgets/EditRecord.h"
#include "histology/screens/frmEditHisto.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {

namespace edithistoprint {
const QString kModule = QStringLiteral("frmEditHisto");
} // namespace edithistoprint
const QString kRequestFailed = QStringLiteral("The request could not be stored. Nothing was queued.");

} // namespace

void frmEditHisto::udNoCopies_Click(bool up)
{
    txtNoCopies->setText(StepCopies(txtNoCopies->text(), up));
}

void frmEditHisto::cmdSetPrinter_Click()
{
    trap(edithistoprint::kModule, QStringLiteral("cmdSetPrinter_Click"), [&] {
        resetInactivity();
        ChooseForcedPrinter(*this);
        showForcedPrinter();
    });
}

void frmEditHisto::showForcedPrinter()
{
    ShowForcedPrinter(cmdSetPrinter, m_printer, QStringLiteral("Printer SELECTed Automatically"));
}

void frmEditHisto::bPrint_Click()
{
    trap(edithistoprint::kModule, QStringLiteral("bPrint_Click"), [&] { printRequest(false); });
}

void frmEditHisto::bPrintHold_Click()
{
    trap(edithistoprint::kModule, QStringLiteral("bPrintHold_Click"), [&] { printRequest(true); });
}

void frmEditHisto::printRequest(bool hold)
{
    resetInactivity();
    if (SexMissing(txtSex->text()) && iMsg(PrintMessages::SexQuestion, vbYesNo + vbQuestion) == vbYes)
        return;
    // The request is for the case on show, whatever has been typed over its number.
    if (noCaseShown()) {
        iMsg(PrintMessages::NoLabNumber, vbCritical);
        return;
    }
    // Print looks for a ward of any characters and leaves a ward of spaces to
    // the checks of the demographics below; Print & Hold refuses it here.
    const QString ward = hold ? cmbWard->currentText().trimmed() : cmbWard->currentText();
    const QString gp = hold ? cmbGP->currentText().trimmed() : cmbGP->currentText();
    if (ward.isEmpty()) {
        iMsg(PrintMessages::NoWard, vbCritical);
        return;
    }
    if (ward.trimmed().compare(QLatin1String("GP"), Qt::CaseInsensitive) == 0 && gp.isEmpty()) {
        iMsg(PrintMessages::NoWardOrGP, vbCritical);
        return;
    }
    const std::optional<int> copies = CopiesFromText(txtNoCopies->text());
    if (!copies) {
        iMsg(BadCopiesMessage, vbExclamation);
        txtNoCopies->setFocus();
        return;
    }
    if (!demographicsChecksPass(false))
        return;

    // The details, the report of the screen's department and the request are
    // stored together: a request never names a report that was not stored.
    // Only what changed is written, over what was loaded.
    const CaseDept d = m_shownDept;
    SaveWhat w;
    w.demographics = true;
    w.wholeDemographics = true;
    w.recordRecent = true;
    if (d == CaseDept::Histology && m_histo->loadedOnce()) {
        if (!workAccepted())
            return;
        w.histology = true;
    } else if (d == CaseDept::Cytology && m_cyto->loadedOnce()) {
        w.cytology = true;
    }
    if (!storable({m_demo, d == CaseDept::Histology ? m_histo : m_cyto}))
        return;
    const CaseSave s = caseSave(w);
    CasePrintRequest r;
    r.sources = {cmbWard->currentText(), cmbClinician->currentText(), cmbGP->currentText()};
    r.printer = m_printer;
    r.copies = *copies;
    r.user = UserName;
    if (!store(s, QStringLiteral("QueueCasePrint"), kRequestFailed, [&] { QueueCasePrint(s, r); }))
        return;
    enableDemographicSaves(false);
    if (d == CaseDept::Histology)
        enableHistoSaves(false);
    else
        enableCytoSaves(false);
    refreshShown({m_demo, m_histo, m_cyto});
    if (!hold)
        nextCase();
    txtSampleID->setFocus();
    // One request a second: a second press at once is the same request.
    Clock::wait(1000);
}

} // namespace qv
