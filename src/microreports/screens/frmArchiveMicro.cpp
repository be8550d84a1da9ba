/*
 * Shows who first entered a sample's results and what has changed since, one table at a time, for
 * a microbiology or semen sample. Start, Enter, a click on a department and an activation with SID
 * above 0 lead to FillOptions, which fixes the number in m_shown and reads the state of each
 * option. A mouse release over an enabled option then lets the report writers fill m_runs, the one
 * list that is both shown and printed. Number and department must be settled first, because
 * stored() combines the two.
 */
#include "microreports/screens/frmArchiveMicro.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "microreports/screens/HistoryViewerParts.h"
#include "microreports/screens/frmAuditMicro.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace frmarchivemicro {
const QString kModule = QStringLiteral("frmArchiveMicro");
// The position of the urine option among the department options; it opens the audit viewer instead
// of writing a report here.
constexpr int UrineOption = 2;
} // namespace frmarchivemicro

frmArchiveMicro::frmArchiveMicro(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Microbiology Archive"));
    fraMS = named(new QGroupBox(QStringLiteral("Department")), QStringLiteral("fraMS"));
    auto* ms = new QHBoxLayout(fraMS);
    const char* depts[] = {"Micro", "Semen"};
    for (int i = 0; i < 2; ++i) {
        optMS[i] = named(new QRadioButton(QLatin1String(depts[i])), QStringLiteral("optMS_%1").arg(i));
        ms->addWidget(optMS[i]);
        connect(optMS[i], &QRadioButton::clicked, this, [this, i] { optMS_Click(i); });
    }
    // setChecked does not emit clicked, so optMS_Click does not run here, where the sample box it
    // leads to has not been created yet.
    optMS[0]->setChecked(true);
    fraDept = named(new QGroupBox(QStringLiteral("Department")), QStringLiteral("fraDept"));
    auto* options = new QGridLayout(fraDept);
    for (int i = 0; i < AuditOptionCount; ++i) {
        optDept[i] = named(new QRadioButton(AuditOptionCaption(i)), QStringLiteral("optDept_%1").arg(i));
        optDept[i]->setEnabled(false);
        // A radio button emits clicked for the left button only; the filter lets a release of any
        // mouse button choose the option.
        optDept[i]->installEventFilter(this);
        // Six options to a column, filled downwards: option 7 lands in row 1 of column 1.
        options->addWidget(optDept[i], i % 6, i / 6);
    }
    lblSampleID = named(new QLabel(QStringLiteral("Sample ID")), QStringLiteral("lblSampleID"));
    txtSampleID = named(new QLineEdit, QStringLiteral("txtSampleID"));
    cmdStart = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdStart"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    bPrint = named(new QPushButton(QStringLiteral("&Print to Default Printer")), QStringLiteral("bPrint"));
    for (QPushButton* b : {cmdStart, cmdCancel, bPrint})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    rtb = named(new QTextEdit, QStringLiteral("rtb"));
    rtb->setReadOnly(true);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSampleID);
    top->addWidget(txtSampleID);
    top->addWidget(cmdStart);
    top->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addLayout(top);
    side->addWidget(fraMS);
    side->addWidget(fraDept);
    side->addStretch(1);
    side->addWidget(bPrint);
    side->addWidget(cmdCancel);
    auto* h = new QHBoxLayout(this);
    h->addLayout(side);
    h->addWidget(rtb, 1);
    resize(1100, 680);

    connect(cmdStart, &QPushButton::clicked, this, [this] { FillOptions(); });
    // A number typed or scanned and Enter: the sample is read as by Start.
    enterPresses(txtSampleID, cmdStart);
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Works from m_shown, not from the text box, so a number typed after Start cannot slip into a
// report of the earlier sample.
qint64 frmArchiveMicro::stored() const
{
    return StoredHistoryNumber(m_shown, ArchiveOffset(m_dept));
}

void frmArchiveMicro::Form_Activate()
{
    // The chosen department keeps its offset when the screen comes back.
    if (SID > 0) {
        txtSampleID->setText(QString::number(qint64(SID)));
        FillOptions();
    }
}

void frmArchiveMicro::optMS_Click(int index)
{
    m_dept = index == 1 ? ArchiveDepartment::Semen : ArchiveDepartment::Micro;
    FillOptions();
}

void frmArchiveMicro::FillOptions()
{
    // Everything is disabled before the read; if the read fails the assignment never happens and
    // the loop below paints all options as unavailable.
    m_states = QList<HistoryOptionState>(AuditOptionCount, HistoryOptionState::Disabled);
    m_runs.clear();
    showHistoryRuns(rtb, m_runs);
    m_shown = txtSampleID->text();
    readOrTell(frmarchivemicro::kModule, QStringLiteral("FillOptions"), QStringLiteral("The sample's change history"), [&] { m_states = ArchiveOptionStates(stored(), m_dept); });
    for (int i = 0; i < AuditOptionCount; ++i)
        paintHistoryOption(optDept[i], m_states[i]);
}

bool frmArchiveMicro::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < AuditOptionCount; ++i) {
            if (watched != optDept[i] || !optDept[i]->isEnabled())
                continue;
            auto* m = static_cast<QMouseEvent*>(e);
            // A press dragged off the button and released elsewhere does not count as a choice.
            if (optDept[i]->rect().contains(m->position().toPoint())) {
                // The left button checks the option through Qt's own handling once the event is
                // passed on; for the others it has to be done by hand.
                if (m->button() != Qt::LeftButton)
                    optDept[i]->setChecked(true);
                optDept_MouseUp(i);
            }
        }
    }
    return Screen::eventFilter(watched, e);
}

void frmArchiveMicro::optDept_MouseUp(int index)
{
    if (index < 0 || index >= AuditOptionCount || m_states.value(index) == HistoryOptionState::Disabled)
        return;
    m_runs.clear();
    showHistoryRuns(rtb, m_runs);
    if (index == frmarchivemicro::UrineOption) {
        auto& audit = Screen::instance<frmAuditMicro>();
        // SemenSample comes before setSampleID, which reads the option states with it. The number
        // goes over as typed, without this screen's offset.
        audit.SemenSample = false;
        audit.setTableName(QStringLiteral("Urine"));
        audit.setSampleID(m_shown);
        audit.showModal();
        return;
    }
    ReportWriter w;
    const HistoryOptionState state = m_states.value(index);
    const qint64 sample = stored();
    // Each writer has its own trap, so one failure costs only that writer's part and the rest of
    // the report still appears.
    trap(frmarchivemicro::kModule, EnteredByProcedure(index, state), [&] { WriteEnteredBy(w, index, state, sample); });
    if (state == HistoryOptionState::Changes)
        for (const ArchiveWriter& writer : ArchiveWritersOf(index))
            trap(frmarchivemicro::kModule, QLatin1String(writer.name), [&] { writer.write(w, sample); });
    m_runs = w.runs();
    showHistoryRuns(rtb, m_runs);
}

void frmArchiveMicro::bPrint_Click()
{
    trap(frmarchivemicro::kModule, QStringLiteral("bPrint_Click"), [&] { printHistoryRuns(m_runs); });
}

} // namespace qv

#include "moc_frmArchiveMicro.cpp"
