/*
 * Shows the audit trail of one sample for a chosen table and prints what is on show. FillOptions
 * takes the typed number into m_shown and reads which options can be chosen; a click on one sets
 * m_option, and LoadAudit writes the report into m_runs. The text box and the printer both work
 * from m_runs. A caller that opens the screen for a semen sample has to set SemenSample before
 * setSampleID, because that call reads the states at once.
 */
#include "microreports/screens/frmAuditMicro.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "microreports/screens/HistoryViewerParts.h"
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace frmauditmicro {
const QString kModule = QStringLiteral("frmAuditMicro");
} // namespace frmauditmicro

frmAuditMicro::frmAuditMicro(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Microbiology Audit"));
    lblSampleID = named(new QLabel(QStringLiteral("Sample ID")), QStringLiteral("lblSampleID"));
    txtSampleID = named(new QLineEdit, QStringLiteral("txtSampleID"));
    cmdStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdStart"));
    fraDept = named(new QGroupBox(QStringLiteral("Department")), QStringLiteral("fraDept"));
    auto* options = new QGridLayout(fraDept);
    for (int i = 0; i < AuditOptionCount; ++i) {
        optDept[i] = named(new QRadioButton(AuditOptionCaption(i)), QStringLiteral("optDept_%1").arg(i));
        // Nothing can be chosen before a sample's options are filled.
        optDept[i]->setEnabled(false);
        options->addWidget(optDept[i], i % 6, i / 6);
        // clicked follows a user's choice and not a setChecked call, so marking an option in code
        // loads nothing.
        connect(optDept[i], &QRadioButton::clicked, this, [this, i] { optDept_Click(i); });
    }
    rtb = named(new QTextEdit, QStringLiteral("rtb"));
    rtb->setReadOnly(true);
    lblPrinter = named(new QLabel(QStringLiteral("Default Printer")), QStringLiteral("lblPrinter"));
    cmdPrint = named(new QPushButton(QStringLiteral("Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdStart, cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSampleID);
    top->addWidget(txtSampleID);
    top->addWidget(cmdStart);
    top->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addLayout(top);
    side->addWidget(fraDept);
    side->addStretch(1);
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(lblPrinter);
    printRow->addWidget(cmdPrint);
    side->addLayout(printRow);
    side->addWidget(cmdCancel);
    auto* h = new QHBoxLayout(this);
    h->addLayout(side);
    h->addWidget(rtb, 1);
    resize(1100, 680);

    connect(cmdStart, &QPushButton::clicked, this, [this] { FillOptions(); });
    // A number typed or scanned and Enter: the sample is read as by Start.
    enterPresses(txtSampleID, cmdStart);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmAuditMicro::setSampleID(const QString& typed)
{
    // The text has to be in the box first, since FillOptions takes the number from there and not
    // from an argument.
    txtSampleID->setText(typed);
    FillOptions();
}

void frmAuditMicro::setTableName(const QString& table)
{
    // Only the option index is kept; no button is checked and no report loaded by this call, and
    // FillOptions leaves the index as it is.
    m_option = AuditOptionOfTable(table);
}

void frmAuditMicro::showRuns()
{
    showHistoryRuns(rtb, m_runs);
}

void frmAuditMicro::FillOptions()
{
    // The old states and report go before the new number is read. Should the read fail, every
    // option is painted disabled and nothing of the previous sample stays beside the new number.
    m_states = QList<HistoryOptionState>(AuditOptionCount, HistoryOptionState::Disabled);
    m_runs.clear();
    showRuns();
    m_shown = txtSampleID->text();
    readOrTell(frmauditmicro::kModule, QStringLiteral("FillOptions"), QStringLiteral("The sample's change history"),
         [&] { m_states = AuditOptionStates(m_shown, SemenSample); });
    for (int i = 0; i < AuditOptionCount; ++i)
        paintHistoryOption(optDept[i], m_states[i]);
}

void frmAuditMicro::optDept_Click(int index)
{
    // LoadAudit takes its table from m_option, so the index is stored before the call.
    m_option = index;
    LoadAudit();
}

void frmAuditMicro::LoadAudit()
{
    ReportWriter w;
    // The qv:: prefix reaches the free function of the same name; without it the call would look
    // up this member, which takes no arguments.
    trap(frmauditmicro::kModule, QStringLiteral("LoadAudit"),
         [&] { qv::LoadAudit(w, m_option, m_shown, SemenSample); });
    // What was written before a failure stays on show.
    m_runs = w.runs();
    showRuns();
}

void frmAuditMicro::cmdPrint_Click()
{
    // Prints the stored runs, not the contents of the text box, so the printout matches the last
    // report loaded.
    trap(frmauditmicro::kModule, QStringLiteral("cmdPrint_Click"), [&] { printHistoryRuns(m_runs); });
}

} // namespace qv

#include "moc_frmAuditMicro.cpp"
