/*
 * Lists the tests of one sample that have an audit record, shows the change history of the chosen
 * one, and restores a deleted result when its link is clicked. SelectDisplay reads the tests into
 * m_tests and mirrors them in two lists; LoadAudit then writes the history of the current row into
 * m_pane, and showPane renders m_pane into the text box. A click goes the other way: rtb_MouseUp
 * turns the link under the mouse back into a run of m_pane, asks, restores and lists again. The
 * table name and sample must be set before the screen first shows, because Form_Activate reads
 * with them.
 */
#include "statistics/screens/frmAudit.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace frmaudit {
const QString kModule = QStringLiteral("frmAudit");
const QString NotRestoredMessage =
    QStringLiteral("The result could not be restored to sample %1. Nothing was changed.");

// Writes the colour's name beside its meaning and paints both in that colour, so the key can still
// be read by someone who can't tell the colours apart. The label is made without a parent; the
// layout it is added to hands it to Picture1.
QLabel* legend(const QString& colour, const QString& meaning, long value)
{
    auto* l = new QLabel(QStringLiteral("%1  %2").arg(colour, meaning));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, StoredColour::fromValue(qint32(value)).toQColor());
    l->setPalette(p);
    return l;
}
} // namespace frmaudit

frmAudit::frmAudit(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    lblSampleID = named(new QLabel(QStringLiteral("Sample ID")), QStringLiteral("lblSampleID"));
    txtSampleID = named(new QLineEdit, QStringLiteral("txtSampleID"));
    WideEnoughFor(txtSampleID, QStringLiteral("9999999999"));
    ListView = named(new QListWidget, QStringLiteral("ListView"));
    ListView->setMinimumWidth(180);
    ListViewCodes = named(new QListWidget, QStringLiteral("ListViewCodes"));
    // Hidden but still in the layout, so the screen owns it; it only carries the codes that go
    // with the rows of ListView.
    ListViewCodes->hide();
    auto* parameter = new QLabel(QStringLiteral("Parameter"));
    rtb = named(new QTextEdit, QStringLiteral("rtb"));
    rtb->setReadOnly(true);
    Picture1 = named(new QFrame, QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    auto* key = new QVBoxLayout(Picture1);
    key->addWidget(frmaudit::legend(QStringLiteral("Green"), QStringLiteral("No Changes"), vbGreen));
    key->addWidget(frmaudit::legend(QStringLiteral("Blue"), QStringLiteral("Changes Made"), vbBlue));
    key->addWidget(frmaudit::legend(QStringLiteral("Red"), QStringLiteral("Deletion"), vbRed));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSampleID);
    top->addWidget(txtSampleID);
    top->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addLayout(top);
    side->addWidget(parameter);
    side->addWidget(ListView, 1);
    side->addWidget(ListViewCodes);
    side->addWidget(Picture1);
    side->addWidget(cmdCancel);
    auto* h = new QHBoxLayout(this);
    h->addLayout(side);
    h->addWidget(rtb, 1);
    resize(1000, 640);

    txtSampleID->installEventFilter(this);
    ListView->installEventFilter(this);
    // The text box is a scroll area, and mouse events over its text go to the viewport. A filter
    // on rtb itself would not see the release.
    rtb->viewport()->installEventFilter(this);
    // The pane follows the chosen test however it was chosen, by a click or
    // by the arrow keys.
    connect(ListView, &QListWidget::currentRowChanged, this, [this] { LoadAudit(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Fills the box and nothing more. The list follows when the screen first shows, when the box loses
// focus, or when SelectDisplay is called.
void frmAudit::setSampleID(const QString& sample)
{
    txtSampleID->setText(sample);
}

QList<statistics::AuditState> frmAudit::states() const
{
    QList<statistics::AuditState> out;
    for (const statistics::AuditTest& t : m_tests)
        out << t.state;
    return out;
}

void frmAudit::Form_Activate()
{
    // Read when the screen shows; a box closing over it keeps the chosen test.
    if (m_shown)
        return;
    // Set before the read, so an activation that arrives while SelectDisplay is still running
    // returns at once.
    m_shown = true;
    SelectDisplay();
}

bool frmAudit::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtSampleID && e->type() == QEvent::FocusOut)
        txtSampleID_LostFocus();
    // Keys that carry text stop here, which turns off the list's own search by typing. Arrow keys
    // carry no text and pass, so the row can still be moved.
    if (watched == ListView && e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty())
        return true;
    // The position is relative to the viewport, which is what anchorAt expects. The event is
    // passed on afterwards, so the text box handles the release as usual.
    if (watched == rtb->viewport() && e->type() == QEvent::MouseButtonRelease)
        rtb_MouseUp(static_cast<QMouseEvent*>(e)->position().toPoint());
    return Screen::eventFilter(watched, e);
}

// Call this after each change to m_pane. A link in the document is resolved to an index into the
// runs of m_pane, so a document left behind would lead a click to the wrong run.
void frmAudit::showPane()
{
    QTextDocument* doc = rtb->document();
    statistics::RenderAudit(m_pane.runs(), *doc);
}

void frmAudit::txtSampleID_LostFocus()
{
    // Emptied and rendered before the new read starts, so the previous sample's history and its
    // links are already gone if that read fails.
    m_pane = {};
    showPane();
    SelectDisplay();
}

void frmAudit::SelectDisplay()
{
    m_pane = {};
    m_tests.clear();
    // Clearing the list and choosing row 0 would each emit currentRowChanged and call LoadAudit,
    // once with the lists half built. The signals stay blocked to the end of the method, which
    // calls LoadAudit itself.
    const QSignalBlocker quiet(ListView);
    ListView->clear();
    ListViewCodes->clear();
    const qint64 sample = statistics::AuditSampleValue(txtSampleID->text());
    // The box is rewritten with the number actually used, so text that gives 0 shows as 0.
    txtSampleID->setText(QString::number(sample));
    m_sample = sample;
    trap(frmaudit::kModule, QStringLiteral("SelectDisplay"), [&] {
        // A zero sample or an unknown table leaves list and pane blank; "No Record." is kept for a
        // valid query that found nothing.
        if (sample == 0 || statistics::AuditDepartmentWord(m_table).isEmpty())
            return;
        m_tests = statistics::AuditTests(m_table, sample);
        if (m_tests.isEmpty()) {
            m_pane.write(QStringLiteral("No Record."));
            return;
        }
        // Row n of ListView, row n of ListViewCodes and m_tests[n] are the same test. LoadAudit
        // relies on this when it uses the current row as an index, so neither list may be sorted
        // or filtered alone.
        for (const statistics::AuditTest& t : m_tests) {
            auto* item = new QListWidgetItem(t.name, ListView);
            item->setForeground(StoredColour::fromValue(statistics::AuditStateColour(t.state)).toQColor());
            ListViewCodes->addItem(t.code);
        }
        ListView->setCurrentRow(0);
    });
    // Shows the blank pane or "No Record."; with tests listed, LoadAudit replaces it straight
    // away.
    showPane();
    if (!m_tests.isEmpty())
        LoadAudit();
}

void frmAudit::LoadAudit()
{
    m_pane = {};
    const int row = ListView->currentRow();
    trap(frmaudit::kModule, QStringLiteral("LoadAudit"), [&] {
        // The row is -1 when nothing is current, and the upper check guards against a list longer
        // than m_tests.
        if (m_sample == 0 || row < 0 || row >= m_tests.size())
            return;
        statistics::LoadAudit(m_pane, m_table, m_sample, m_tests[row]);
    });
    // What was written before a failure stays on show.
    showPane();
}

void frmAudit::rtb_MouseUp(const QPoint& at)
{
    // Only the text of a link restores; a click beside it, on its braces
    // included, does nothing.
    const int run = statistics::AuditLinkRun(rtb->anchorAt(at));
    // A negative run means no link was hit. The upper bound and isValid turn away an anchor that
    // doesn't match a restorable run of the present pane.
    if (run < 0 || run >= m_pane.runs().size() || !m_pane.runs()[run].link.isValid())
        return;
    // The link names its own sample, test and time: what it restores is what
    // the pane showed under it.
    const statistics::AuditLink link = m_pane.runs()[run].link;
    if (iMsg(statistics::RetrieveText(link.archived), vbYesNo + vbQuestion) != vbYes)
        return;
    // Only a starting value: if the restore fails, the method returns before the switch reads it.
    statistics::RestoreOutcome outcome = statistics::RestoreOutcome::NothingToRestore;
    if (!trap(frmaudit::kModule, QStringLiteral("rtb_MouseUp"),
              [&] { outcome = statistics::RestoreDeletedResult(m_table, link); })) {
        // A Yes followed by silence reads as done.
        iMsg(frmaudit::NotRestoredMessage.arg(link.sample), vbExclamation);
        return;
    }
    // Two outcomes leave the switch and refresh the list: a result put back now, and one already
    // back on the sample. The other two return with the pane as it was.
    switch (outcome) {
    case statistics::RestoreOutcome::Restored: break;
    case statistics::RestoreOutcome::NothingToRestore: return;
    case statistics::RestoreOutcome::SampleRemoved:
        iMsg(statistics::SampleRemovedMessage.arg(link.sample), vbInformation);
        return;
    case statistics::RestoreOutcome::AlreadyOnSample:
        // Another workstation's pane was quicker: show the test as it stands.
        iMsg(statistics::AlreadyRestoredMessage.arg(link.sample), vbInformation);
        break;
    }
    // The restored test is listed again in its new state.
    SelectDisplay();
}

} // namespace qv

#include "moc_frmAudit.cpp"
