/*
 * Shows a sample's audit trail as formatted text and prints it. Start, Enter in the sample box,
 * either Show option and the activation of the form all lead to FillCurrent, which has the audit
 * runs written into m_pane and renders them into the text box. Printing takes the runs from
 * m_pane, so the paper follows the last fill even if the sample box has been edited since. Table
 * name and sample have to be set before the form is activated, as that already reads them.
 */
#include "statistics/screens/frmArchiveNew.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LinePrinter.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace frmarchivenew {
const QString kModule = QStringLiteral("frmArchiveNew");
} // namespace frmarchivenew

frmArchiveNew::frmArchiveNew(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    lblTitle = named(new QLabel(QStringLiteral("Sample ID")), QStringLiteral("lblTitle"));
    txtSampleId = named(new QLineEdit, QStringLiteral("txtSampleId"));
    WideEnoughFor(txtSampleId, QStringLiteral("9999999999"));
    auto* show = new QGroupBox(QStringLiteral("Show"));
    auto* sl = new QHBoxLayout(show);
    const char* captions[2] = {"All", "Only Changes"};
    for (int i = 0; i < 2; ++i) {
        optShow[size_t(i)] = named(new QRadioButton(QLatin1String(captions[i])), QStringLiteral("optShow_%1").arg(i));
        // The choice is read when the mouse button is released over it.
        connect(optShow[size_t(i)], &QRadioButton::released, this, [this] { FillCurrent(); });
        sl->addWidget(optShow[size_t(i)]);
    }
    // Checking from code sends no released signal, so this starts no read; FillCurrent needs the
    // text box, which is made just below.
    optShow[1]->setChecked(true);
    rtb = named(new QTextEdit, QStringLiteral("rtb"));
    rtb->setReadOnly(true);
    cmdStart = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("cmdStart"));
    cmdPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdStart, cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(lblTitle);
    top->addWidget(txtSampleId);
    top->addWidget(show);
    top->addWidget(cmdStart);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdPrint);
    bottom->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(rtb, 1);
    v->addLayout(bottom);
    resize(900, 640);

    connect(cmdStart, &QPushButton::clicked, this, [this] { FillCurrent(); });
    // A number typed or scanned and Enter: the sample is read as by Start.
    enterPresses(txtSampleId, cmdStart);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmArchiveNew::setSampleID(const QString& sample)
{
    // Changes the box alone; the text on show stays until the next FillCurrent.
    txtSampleId->setText(sample);
}

void frmArchiveNew::FillCurrent()
{
    // Emptied first, so that a failed read cannot leave the previous sample's trail under the new
    // number.
    m_pane = {};
    readOrTell(frmarchivenew::kModule, QStringLiteral("FillCurrent"), QStringLiteral("The sample's audit trail"), [&] {
        statistics::FillCurrent(m_pane, m_table, txtSampleId->text(),
                                optShow[0]->isChecked() ? statistics::ArchiveShow::All
                                                        : statistics::ArchiveShow::OnlyChanges);
    });
    // Stands outside the guarded read, so the box is redrawn from m_pane even when readOrTell has
    // reported a failure.
    statistics::RenderAudit(m_pane.runs(), *rtb->document());
}

void frmArchiveNew::cmdPrint_Click()
{
    trap(frmarchivenew::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        // With no runs, no print job is opened.
        if (m_pane.runs().isEmpty())
            return;
        QTextDocument doc;
        // The printout takes the green of printed reports.
        QList<statistics::AuditRun> runs = m_pane.runs();
        // Works on a copy, so the screen keeps its own colours. RunsForPaper takes a list, hence
        // each look goes in as a list of one and comes back as the first element.
        for (statistics::AuditRun& r : runs)
            r.look = RunsForPaper({r.look}).value(0);
        statistics::RenderAudit(runs, doc);
        LinePrinter& printer = Printer().newDocument();
        // The printer is chosen before anything is drawn, and endDoc closes the job once the whole
        // document has been passed on.
        printer.useDefault();
        printer.printDocument(doc);
        printer.endDoc();
    });
}

} // namespace qv

#include "moc_frmArchiveNew.cpp"
