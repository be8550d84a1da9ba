/*
 * Lets a consultant work through the reports waiting at up to three sites, one tab each: read the
 * pages, write a comment, then authorise, send back or acknowledge. Choosing a row runs through
 * chooseRow and GetReport, which set the tab's shown sample, and the actions work on that sample.
 * A saved comment starts a wait in which a timer polls for freshly rendered pages while the tabs
 * are shut; the list is read again once they are there. Actions and row changes ask the leave
 * guard first, so a typed comment is not dropped unasked.
 */
#include "microreports/screens/frmConsultantListView.h"
#include "db/Connection.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ClockTimer.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/basShared.h"
#include "frame/core/modErrorHandler.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "results/EntrySideButtons.h"
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qv {

namespace frmconsultantlistview {
const QString kModule = QStringLiteral("frmConsultantListView");
// Yellow marks the selected row. In the last column green stands for a report that is ready and
// red for one that is not.
const QColor Yellow(255, 255, 0);
const QColor Green(0, 255, 0);
const QColor Red(255, 0, 0);

// The control names of each site's tab, as the laboratory's screen has them.
struct TabNames {
    const char* ready;
    const char* ack;
    const char* report;
    const char* pages;
    const char* comment;
    const char* pick;
    const char* pickButton;
    const char* save;
    const char* authorise;
    const char* revert;
    const char* acknowledge;
    const char* move;
    const char* ackCaption;
};
// Indexed by site, 0 to 2. The names are spelled out because their numbering is uneven: site 1 has
// cmdSaveC2 but cmdAck1.
constexpr TabNames kNames[3] = {
    {"grdSID", "AckGrdSid", "txtReport", "txtPages", "txtConC", "cmbConC", "cmdConC", "cmdSaveC", "cmdReleaseReport",
     "cmdRevertToLab", "cmdAck", "cmdMove", "Acknowledged by Lab"},
    {"grdSid2", "AckGrdSid2", "txtReport2", "txtPages2", "txtConC2", "cmbConC2", "cmdConC2", "cmdSaveC2",
     "cmdReleaseReport2", "cmdRevertToLab2", "cmdAck1", "cmdMove2", "Acknowledged Reports"},
    {"grdSid3", "AckGrdSid3", "txtReport3", "txtPages3", "txtConC3", "cmbConC3", "cmdConC3", "cmdSaveC3",
     "cmdReleaseReport3", "cmdRevertToLab3", "cmdAck2", "cmdMove3", "Acknowledged Reports"},
};

QString headings()
{
    // Nine columns, matching the cells written by fillList. The last has no caption, as it carries
    // only the readiness colour.
    return QStringLiteral("<SampleID|<Run Date|<Sample Date|<Pat Name|<DOB|<Age|<Sex|<Address|<");
}

QPushButton* button(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* b = named(new QPushButton(caption), name);
    // In a dialog an auto-default button can be pressed by Enter typed in another field; here that
    // could authorise a report.
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// Back to the heading and one blank row; only the number and the two dates show.
void resetList(FlexGrid* g)
{
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c) {
        g->setTextMatrix(1, c, QString());
        g->setCellBackColor(1, c, QColor());
    }
    // Without row data the blank row reads as sample 0, which selectedSample and the actions take
    // as no sample.
    g->setRowData(1, QVariant());
    // A width of 0 hides a column while its text stays in the grid.
    const int widths[] = {1250, 1200, 1600, 0, 0, 0, 0, 0, 0};
    for (int c = 0; c < 9; ++c)
        g->setColWidth(c, widths[c]);
}

void fillList(FlexGrid* g, const QList<ConsultantSample>& rows)
{
    // An empty result keeps the blank row that resetList left, so the grid is never reduced to its
    // heading.
    if (rows.isEmpty())
        return;
    // Row 0 is the heading: three samples make four rows, and rows[0] goes to row 1.
    g->setRows(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const ConsultantSample& s = rows[i];
        const QStringList cells{s.number, s.runDate, s.sampleDate, s.PatName, s.DoB, s.Age, s.Sex, s.Addr0, QString()};
        for (int c = 0; c < 9; ++c) {
            g->setTextMatrix(i + 1, c, cells[c]);
            g->setCellBackColor(i + 1, c, QColor());
        }
        // The stored number travels with the row through every sort; it, and not the text in
        // column 0, identifies the sample.
        g->setRowData(i + 1, s.stored);
        // Columns 1, 2 and 4 carry their date values beside the text; they are the columns that
        // sortList orders by date.
        g->setCellData(i + 1, 1, s.runAt);
        g->setCellData(i + 1, 2, s.sampledAt);
        g->setCellData(i + 1, 4, s.born);
        g->setCellBackColor(i + 1, 8, s.ready ? Green : Red);
    }
}
} // namespace frmconsultantlistview

frmConsultantListView::frmConsultantListView(QWidget* parent) : Screen(parent)
{
    using namespace frmconsultantlistview;
    setWindowTitle(QStringLiteral("Quorvane - Consultant List "));
    SSTab1 = named(new QTabWidget, QStringLiteral("SSTab1"));
    // All three tabs are built even where a site is not configured, so tab index and site number
    // stay the same and the loops over tabs find their widgets.
    for (int site = 0; site < 3; ++site)
        buildTab(site);

    frmeRefreshing = named(new QGroupBox, QStringLiteral("frmeRefreshing"));
    auto* wait = new QHBoxLayout(frmeRefreshing);
    wait->addWidget(new QLabel(QStringLiteral("Please wait while report is refreshing")), 1);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    wait->addWidget(btnCancel);
    frmeRefreshing->setVisible(false);

    fraDartViewer = named(new QGroupBox(QStringLiteral("Enter Sample ID")), QStringLiteral("fraDartViewer"));
    auto* viewer = new QHBoxLayout(fraDartViewer);
    txtDartSampleID = named(new QLineEdit, QStringLiteral("txtDartSampleID"));
    cmdDartViewer = button(QStringLiteral("cmdDartViewer"), QStringLiteral("View"));
    viewer->addWidget(txtDartSampleID);
    viewer->addWidget(cmdDartViewer);

    bCancel = button(QStringLiteral("bCancel"), QStringLiteral("Exit"), QStringLiteral("Exit Screen"));
    setCancelButton(bCancel);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(frmeRefreshing, 1);
    bottom->addStretch();
    bottom->addWidget(fraDartViewer);
    bottom->addWidget(bCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(SSTab1, 1);
    v->addLayout(bottom);
    resize(1180, 740);

    // Created idle with an interval of one second; it runs only between waitForPages and endWait.
    m_wait = new ClockTimer(1000, this);
    connect(m_wait, &ClockTimer::timeout, this, [this] { pollPages(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    connect(cmdDartViewer, &QPushButton::clicked, this, [this] { cmdDartViewer_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });

    // The screen's load: a tab for each configured site, filled when its
    // database is open. A one-site laboratory sees one tab; a configured
    // site that could not be reached says so and cannot be chosen.
    for (int site = 0; site < 3; ++site) {
        const QString name = HospName[size_t(site)].trimmed();
        if (name.isEmpty()) {
            SSTab1->setTabVisible(site, false);
            SSTab1->setTabEnabled(site, false);
            continue;
        }
        // The site is skipped before any list is read, so a closed connection costs no failed
        // queries while the screen opens.
        if (!db::Cnxn(site).isOpen()) {
            SSTab1->setTabText(site, QStringLiteral("Connection Failed"));
            SSTab1->setTabToolTip(site, name);
            SSTab1->setTabEnabled(site, false);
            continue;
        }
        SSTab1->setTabText(site, name);
        FillReadyGrid(site);
        FillAckGrid(site);
    }
    FillMSandConsultantComment();
    SSTab1->setEnabled(true);
}

void frmConsultantListView::buildTab(int site)
{
    using namespace frmconsultantlistview;
    // Must be called for sites 0, 1 and 2 in that order, because addTab appends and the tab index
    // is later used as the site.
    const TabNames& n = kNames[site];
    SiteTab& t = tabs[size_t(site)];
    t.tabPage = named(new QWidget, QStringLiteral("tabSite_%1").arg(site));
    t.lists = named(new QTabWidget, QStringLiteral("tabLists_%1").arg(site));
    auto makeList = [](const char* name) {
        auto* g = named(new FlexGrid, QLatin1String(name));
        g->setCols(9);
        g->setFixedCols(0);
        g->setFormatString(headings());
        resetList(g);
        return g;
    };
    t.ready = makeList(n.ready);
    t.ack = makeList(n.ack);
    t.lists->addTab(t.ready, QStringLiteral("Ready for Consultant"));
    t.lists->addTab(t.ack, QLatin1String(n.ackCaption));

    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    t.report = named(new QTextEdit, QLatin1String(n.report));
    t.report->setReadOnly(true);
    t.report->setFont(courier);
    // Fixed-pitch type without wrapping keeps the report's columns aligned; long lines scroll
    // sideways instead.
    t.report->setLineWrapMode(QTextEdit::NoWrap);
    t.pages = named(new QLineEdit, QLatin1String(n.pages));
    t.pages->setReadOnly(true);
    WideEnoughFor(t.pages, QStringLiteral("Page 99 of 99"));
    t.comment = named(new QTextEdit, QLatin1String(n.comment));
    t.comment->setAcceptRichText(false);
    t.comment->setMaximumHeight(90);
    t.commentEdit = new EditRecord(this, QStringLiteral("The consultant's comment"));
    t.commentEdit->watch(t.comment, BoxRule::lines(), QStringLiteral("Comment"));
    t.commentEdit->loadAbsent();
    // The guard saves through saveComment, whose result tells it whether the comment was dealt
    // with and the user may move on.
    leaveGuard().watch(t.commentEdit, [this, site] { return saveComment(site); });
    t.pick = named(new QComboBox, QLatin1String(n.pick));
    t.pick->setEditable(true);
    // Hidden until its button is pressed, and hidden again when it loses the focus, which the
    // event filter notices.
    t.pick->setVisible(false);
    t.pick->installEventFilter(this);
    installAutoComplete(t.pick, false);
    t.pickButton = button(QLatin1String(n.pickButton), QStringLiteral("..."), QStringLiteral("Choose a comment from a list"));
    t.save = button(QLatin1String(n.save), QStringLiteral("Save"), QStringLiteral("Save Changes"));
    t.authorise = button(QLatin1String(n.authorise), QStringLiteral("Authorise Report"));
    t.revert = button(QLatin1String(n.revert), QStringLiteral("Revert to Lab"));
    t.acknowledge = button(QLatin1String(n.acknowledge), QStringLiteral("Acknowledge"));
    t.refresh = button(QStringLiteral("cmdRefresh_%1").arg(site), QStringLiteral("Refresh"));
    // The position in this array is the index cmdMove_Click switches on: 0 next, 1 last, 2
    // previous, 3 first.
    const char* arrows[] = {">", ">>", "<", "<<"};
    for (int i = 0; i < 4; ++i)
        t.move[size_t(i)] = button(QStringLiteral("%1_%2").arg(QLatin1String(n.move)).arg(i), QLatin1String(arrows[i]));

    auto* pageRow = new QHBoxLayout;
    // Laid out as 3, 2, page number, 0, 1, so that the row reads << < Page > >>.
    pageRow->addWidget(t.move[3]);
    pageRow->addWidget(t.move[2]);
    pageRow->addWidget(t.pages);
    pageRow->addWidget(t.move[0]);
    pageRow->addWidget(t.move[1]);
    pageRow->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(t.report, 1);
    right->addLayout(pageRow);
    auto* commentRow = new QHBoxLayout;
    commentRow->addWidget(new QLabel(QStringLiteral("Comment")));
    commentRow->addWidget(t.pick, 1);
    commentRow->addWidget(t.pickButton);
    right->addLayout(commentRow);
    right->addWidget(t.comment);
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {t.save, t.authorise, t.revert, t.acknowledge, t.refresh})
        actions->addWidget(b);
    actions->addStretch();
    right->addLayout(actions);
    auto* h = new QHBoxLayout(t.tabPage);
    t.lists->setMinimumWidth(340);
    h->addWidget(t.lists, 2);
    h->addLayout(right, 5);
    SSTab1->addTab(t.tabPage, QString());

    // Arrow keys move the grid's row without a click; the filter sees the key release and shows
    // that row's report.
    t.ready->installEventFilter(this);
    connect(t.ready, &FlexGrid::clicked, this, [this, site] { grdReady_Click(site); });
    connect(t.ack, &FlexGrid::clicked, this, [this, site] { grdAck_Click(site); });
    for (int i = 0; i < 4; ++i)
        connect(t.move[size_t(i)], &QPushButton::clicked, this, [this, site, i] { cmdMove_Click(site, i); });
    connect(t.refresh, &QPushButton::clicked, this, [this, site] { cmdRefresh_Click(site); });
    connect(t.pickButton, &QPushButton::clicked, this, [this, site] { cmdConC_Click(site); });
    connect(t.save, &QPushButton::clicked, this, [this, site] { cmdSaveC_Click(site); });
    connect(t.authorise, &QPushButton::clicked, this, [this, site] { cmdReleaseReport_Click(site); });
    connect(t.revert, &QPushButton::clicked, this, [this, site] { cmdRevertToLab_Click(site); });
    connect(t.acknowledge, &QPushButton::clicked, this, [this, site] { cmdAck_Click(site); });
}

// ---------------------------------------------------------------- lists and report

void frmConsultantListView::FillReadyGrid(int site)
{
    // Reads the list afresh and selects its first sample, whichever was on show before. An action
    // that refills the list therefore moves the consultant on to the first sample still waiting.
    SiteTab& t = tabs[size_t(site)];
    t.report->clear();
    frmconsultantlistview::resetList(t.ready);
    trap(frmconsultantlistview::kModule, QStringLiteral("FillReadyGrid"), [&] {
        const QList<ConsultantSample> rows = ConsultantReadyList(site);
        frmconsultantlistview::fillList(t.ready, rows);
        if (rows.isEmpty()) {
            // The last sample has gone: nothing is on show for a comment to be
            // saved under or a page to be turned to.
            t.shown = 0;
            t.pageSet.clear();
            t.pages->clear();
            t.comment->clear();
            // The emptied box becomes the new starting state, so the leave guard does not take it
            // for an edit.
            takeComment(site, QString());
            return;
        }
        // Both point to the highlighted row, so the next chooseRow takes the colour off the right
        // one.
        t.current = t.previous = 1;
        t.ready->setRow(1);
        highlight(site, 1, frmconsultantlistview::Yellow);
        GetReport(site);
        // Only the first site's button depends on whether the sample has already been
        // acknowledged.
        if (site == 0)
            t.acknowledge->setEnabled(!ConsultantAcknowledged(t.shown, 0));
    });
}

// Fills the list of acknowledged samples. It is for looking up only: no report is loaded for its
// first row, and a click does no more than sort by a heading.
void frmConsultantListView::FillAckGrid(int site)
{
    SiteTab& t = tabs[size_t(site)];
    frmconsultantlistview::resetList(t.ack);
    trap(frmconsultantlistview::kModule, QStringLiteral("FillAckGrid"), [&] {
        const QList<ConsultantSample> rows = ConsultantAckList(site);
        frmconsultantlistview::fillList(t.ack, rows);
        if (rows.isEmpty())
            return;
        t.ack->setRow(1);
        // The mark covers columns 1 to 7 and leaves the readiness colour in column 8 visible.
        t.ack->setRowBackColor(1, frmconsultantlistview::Yellow, 1, 7);
    });
}

// The stored number behind the current row, or 0 when there is no such row or it is the blank one.
qint64 frmConsultantListView::selectedSample(int site) const
{
    const SiteTab& t = tabs[size_t(site)];
    if (t.current < 1 || t.current >= t.ready->rows())
        return 0;
    return t.ready->rowData(t.current).toLongLong();
}

void frmConsultantListView::GetReport(int site)
{
    SiteTab& t = tabs[size_t(site)];
    t.report->clear();
    t.comment->clear();
    // Declared outside the trap so that takeComment below runs even after a failed read; it then
    // records an empty text to match the cleared box.
    QString read;
    trap(frmconsultantlistview::kModule, QStringLiteral("GetReport"), [&] {
        // From here on shown is the sample that the comment and the actions belong to, even if the
        // grid's row moves.
        t.shown = selectedSample(site);
        if (t.shown == 0)
            return;
        t.pageSet = NewestReportPages(t.shown, site);
        t.pagesOpen = true;
        // Pages count from 0 here and from 1 on the screen.
        t.page = 0;
        if (!t.pageSet.isEmpty())
            showPage(site);
        else
            t.pages->clear();
        read = ConsultantComment(t.shown, site);
        t.comment->setPlainText(read);
        t.report->moveCursor(QTextCursor::End);
    });
    takeComment(site, read);
}

// Sets two baselines at once: commentRead is the text a save hands over as the one last read, and
// takeState marks the box as unedited for the leave guard. Call it after the box has been filled,
// or the filling itself would count as an edit.
void frmConsultantListView::takeComment(int site, const QString& read)
{
    SiteTab& t = tabs[size_t(site)];
    t.commentRead = read;
    t.commentEdit->takeState();
}

// The caller makes sure that page lies within pageSet. Page 0 of a set of three is shown as "Page
// 1 of 3".
void frmConsultantListView::showPage(int site)
{
    SiteTab& t = tabs[size_t(site)];
    t.report->clear();
    t.pages->setText(QStringLiteral("Page %1 of %2").arg(t.page + 1).arg(t.pageSet.size()));
    t.report->insertPlainText(t.pageSet[t.page].Report);
}

void frmConsultantListView::highlight(int site, int row, const QColor& colour)
{
    FlexGrid* g = tabs[size_t(site)].ready;
    // The remembered row can be -1 or beyond a list that has since become shorter; such a row is
    // passed over.
    if (row >= 1 && row < g->rows())
        MarkFlexGridRow(g, row, 1, 7, colour);
}

void frmConsultantListView::sortList(FlexGrid* g, bool& descending, int col)
{
    if (col == 1 || col == 2 || col == 4) {
        // Run Date, Sample Date and DOB read day first: sorted as text, the
        // 2nd of March would come before the 3rd of January. A row without a
        // date goes last.
        g->setCompare(g->dateCompare(col, descending));
        g->sortByColumn(col, GridSort::Custom);
    } else {
        g->sortByColumn(col, descending ? GridSort::GenericDescending : GridSort::GenericAscending);
    }
    // One flag serves the whole list, not each column: after an ascending sort by Run Date, a
    // first click on Pat Name sorts descending.
    descending = !descending;
}

void frmConsultantListView::grdReady_Click(int site)
{
    trap(frmconsultantlistview::kModule, QStringLiteral("grdSID_Click"), [&] {
        SiteTab& t = tabs[size_t(site)];
        // Mouse row 0 is the heading, so the click asks for a sort and not for a sample.
        if (t.ready->mouseRow() == 0) {
            // The shown sample's row keeps its highlight and stays the
            // current row wherever the sort puts it: the actions take it.
            if (t.current >= 1 && t.current < t.ready->rows())
                t.ready->setRow(t.current);
            sortList(t.ready, t.readyDescending, t.ready->mouseCol());
            // The sort has moved the rows, so the shown sample is looked up by its stored number.
            // Setting previous as well keeps the next chooseRow from clearing the colour of an
            // unrelated row.
            t.current = t.previous = shownRow(site);
            if (t.current >= 1)
                t.ready->setRow(t.current);
            return;
        }
        chooseRow(site, t.ready->row());
    });
}

// Finds the row of the shown sample. Without a match it falls back to row 1, and gives -1 only
// when the grid has no row below the heading.
int frmConsultantListView::shownRow(int site) const
{
    const SiteTab& t = tabs[size_t(site)];
    for (int r = 1; r < t.ready->rows(); ++r)
        if (t.shown != 0 && t.ready->rowData(r).toLongLong() == t.shown)
            return r;
    return t.ready->rows() > 1 ? 1 : -1;
}

void frmConsultantListView::chooseRow(int site, int row)
{
    trap(frmconsultantlistview::kModule, QStringLiteral("grdSID_Click"), [&] {
        SiteTab& t = tabs[size_t(site)];
        // Row 0 is the heading, and a row past the end cannot be chosen.
        if (row < 1 || row >= t.ready->rows())
            return;
        // Another sample: a comment typed for this one is asked about first.
        if (row != t.current && !leaveGuard().mayLeave()) {
            // The grid has already moved to the new row; it is put back so that the selection
            // agrees with the report still on show.
            if (t.current >= 1 && t.current < t.ready->rows())
                t.ready->setRow(t.current);
            return;
        }
        t.previous = t.current;
        t.current = row;
        // The old row is cleared before the new one is coloured. When both are the same row, the
        // other order would wipe out its highlight.
        highlight(site, t.previous, QColor());
        highlight(site, t.current, frmconsultantlistview::Yellow);
        const qint64 stored = selectedSample(site);
        if (site == 0)
            t.acknowledge->setEnabled(stored == 0 || !ConsultantAcknowledged(stored, 0));
        GetReport(site);
        // A report with text on show proves that pages exist, so the row turns green even if it
        // was red when the list was read.
        if (!t.report->toPlainText().isEmpty())
            t.ready->setCellBackColor(row, 8, frmconsultantlistview::Green);
    });
}

void frmConsultantListView::grdAck_Click(int site)
{
    trap(frmconsultantlistview::kModule, QStringLiteral("AckGrdSid_Click"), [&] {
        SiteTab& t = tabs[size_t(site)];
        if (t.ack->mouseRow() == 0)
            sortList(t.ack, t.ackDescending, t.ack->mouseCol());
    });
}

void frmConsultantListView::cmdMove_Click(int site, int index)
{
    SiteTab& t = tabs[size_t(site)];
    // Before a report has been opened, or when the sample has no pages, there is nothing to turn
    // to.
    if (!t.pagesOpen || t.pageSet.isEmpty())
        return;
    // With three pages last is 2: from page 0, > gives 1 and >> gives 2, while < stays at 0 and
    // returns below without drawing the page again.
    const int last = int(t.pageSet.size()) - 1;
    int to = t.page;
    switch (index) {
    case 0: to = qMin(t.page + 1, last); break;
    case 1: to = last; break;
    case 2: to = qMax(t.page - 1, 0); break;
    case 3: to = 0; break;
    default: return;
    }
    if (to == t.page)
        return;
    t.page = to;
    showPage(site);
}

void frmConsultantListView::cmdRefresh_Click(int site)
{
    if (mayActOn(site))
        refillLists(site);
}

bool frmConsultantListView::mayActOn(int site)
{
    // The leave guard watches the comments of all the tabs together, so the answer does not depend
    // on the site.
    Q_UNUSED(site);
    if (!leaveGuard().changed())
        return true;
    // Yes saves the comment and waits for the pages rendered again: the
    // action waits for the user too.
    return leaveGuard().mayLeave() && !waiting();
}

void frmConsultantListView::refillLists(int site)
{
    FillReadyGrid(site);
    FillAckGrid(site);
}

// ---------------------------------------------------------------- the comment pick list

void frmConsultantListView::FillMSandConsultantComment()
{
    // The list is read once and shared by the tabs.
    const QStringList texts = ListTexts(QStringLiteral("ConsComment"), false);
    for (SiteTab& t : tabs) {
        t.pick->clear();
        t.pick->addItems(texts);
        // Adding items to an empty combo box selects the first; clearing the selection keeps it
        // from being taken as the user's choice.
        t.pick->setCurrentIndex(-1);
        t.pick->setEditText(QString());
    }
}

void frmConsultantListView::cmdConC_Click(int site)
{
    SiteTab& t = tabs[size_t(site)];
    // Shown before it takes the focus, as a hidden widget cannot hold it, and losing the focus is
    // what ends the choice.
    t.pick->setVisible(true);
    t.pick->setFocus();
}

void frmConsultantListView::cmbConC_LostFocus(int site)
{
    trap(frmconsultantlistview::kModule, QStringLiteral("cmbConC_LostFocus"), [&] {
        SiteTab& t = tabs[size_t(site)];
        QString text = QueryCombo(t.pick);
        if (!text.isEmpty()) {
            // The entry may be a code from the list, which is replaced by its text; anything else
            // is used as typed.
            const QString fromCode = ListText(QStringLiteral("ConsComment"), text);
            if (!fromCode.isEmpty())
                text = fromCode;
            const QString before = t.comment->toPlainText();
            // The chosen text is added straight after what is already in the box, so several
            // choices can be strung together.
            t.comment->setPlainText(before.isEmpty() ? text : before + text);
        }
        t.pick->setVisible(false);
        t.pick->setCurrentIndex(-1);
        t.pick->setEditText(QString());
    });
}

bool frmConsultantListView::eventFilter(QObject* watched, QEvent* event)
{
    // The check for visibility leaves out a pick list that has already been put away, so a choice
    // is not added twice.
    if (event->type() == QEvent::FocusOut)
        for (int site = 0; site < 3; ++site)
            if (watched == tabs[size_t(site)].pick && tabs[size_t(site)].pick->isVisible())
                cmbConC_LostFocus(site);
    // A row reached with the arrow keys shows its report as a click does, so
    // the highlighted row, the report and the actions stay one sample.
    if (event->type() == QEvent::KeyRelease)
        for (int site = 0; site < 3; ++site) {
            SiteTab& t = tabs[size_t(site)];
            // Keys that leave the row where it is load nothing, and a selection stretching over
            // several rows is not a choice of one sample.
            if (watched == t.ready && t.ready->row() != t.current && t.ready->row() == t.ready->rowSel())
                chooseRow(site, t.ready->row());
        }
    return Screen::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the consultant's actions

void frmConsultantListView::cmdSaveC_Click(int site)
{
    saveComment(site);
}

// Returns whether the caller may go on. True covers a stored comment, no sample on show and a
// sample no longer with the consultant; false means that a deletion was declined, the write failed
// or the comment was changed elsewhere.
bool frmConsultantListView::saveComment(int site)
{
    bool saved = true;
    trap(frmconsultantlistview::kModule, QStringLiteral("cmdSaveC_Click"), [&] {
        SiteTab& t = tabs[size_t(site)];
        // Kept as a copy, because FillReadyGrid further down can set shown to another sample while
        // this one is still to be waited for.
        const qint64 stored = t.shown;
        if (stored == 0)
            return;
        // Trimmed, so a box holding only blanks counts as empty and leads to the question about
        // deleting.
        const QString comment = t.comment->toPlainText().trimmed();
        // An empty box after a cancelled wait is not a wish to delete: a
        // stored comment goes only when the consultant says so.
        if (comment.isEmpty() && !ConsultantComment(stored, site).isEmpty() &&
            iMsg(DeleteConsultantComment, vbYesNo + vbQuestion) != vbYes) {
            saved = false;
            return;
        }
        ConsultantOutcome done{};
        // The conflict is caught inside the write and carried out in this variable; it gets its
        // own message below instead of the one for failed writes.
        std::optional<QStringList> changedElsewhere;
        // Any other failure is told too, and is not taken as saved by the road that asked for it.
        if (!writeOrTell(frmconsultantlistview::kModule, QStringLiteral("cmdSaveC_Click"), t.save->text(), [&] {
                try {
                    // commentRead is the text this screen last read, handed over so that a change
                    // made elsewhere since then can be noticed.
                    done = SaveConsultantComment(site, stored, comment, UserName, t.commentRead);
                } catch (const db::ChangedElsewhere& e) {
                    changedElsewhere = e.columns();
                }
            })) {
            saved = false;
            return;
        }
        if (changedElsewhere) {
            // The comment stays on show over the one stored meanwhile; a
            // second Save writes knowingly.
            saved = false;
            const QString number = t.current >= 1 && t.current < t.ready->rows() ? t.ready->textMatrix(t.current, 0)
                                                                                   : QString::number(stored);
            iMsg(ChangedElsewhereText(QStringLiteral("consultant's comment"), number, *changedElsewhere), vbExclamation);
            // The baseline becomes the text stored now, so the next save is measured against that.
            // takeState is not called, so the typed comment still counts as unsaved.
            t.commentRead = ConsultantComment(stored, site);
            return;
        }
        if (done == ConsultantOutcome::NoLongerThere) {
            iMsg(NoLongerWithConsultant, vbInformation);
            // The typed text is accepted as the starting state before the lists are read again, as
            // there is no longer a sample here to save it under.
            takeComment(site, t.commentRead);
            refillLists(site);
            return;
        }
        if (site == 1)
            FillReadyGrid(site);
        t.report->clear();
        t.comment->clear();
        // The box stands empty while the pages are rendered again; the
        // comment stored is what a later save writes over.
        takeComment(site, ConsultantComment(stored, site));
        waitForPages(site, stored);
    });
    return saved;
}

void frmConsultantListView::cmdReleaseReport_Click(int site)
{
    // Asked before the write, since an unsaved comment has to be settled first; if saving it
    // starts a wait for new pages, the authorisation is not carried out.
    if (!mayActOn(site))
        return;
    trap(frmconsultantlistview::kModule, QStringLiteral("cmdReleaseReport_Click"), [&] {
        // The authorisation is one transaction: a failure is told, the list left as it stands.
        ConsultantOutcome done = ConsultantOutcome::NoSample;
        if (!writeOrTell(frmconsultantlistview::kModule, QStringLiteral("cmdReleaseReport_Click"),
                         tabs[size_t(site)].authorise->text(),
                         [&] { done = AuthenticateConsultantList(site, tabs[size_t(site)].shown, UserName); }))
            return;
        switch (done) {
        case ConsultantOutcome::NoSample: return;
        case ConsultantOutcome::NotAllowed: iMsg(NotAllowedToAuthorise, vbInformation); return;
        case ConsultantOutcome::NoLongerThere:
            iMsg(NoLongerWithConsultant, vbInformation);
            refillLists(site);
            return;
        // Reading the list again also brings up the next report to be authorised; the acknowledged
        // list is left alone.
        case ConsultantOutcome::Done: FillReadyGrid(site); return;
        }
    });
}

void frmConsultantListView::cmdRevertToLab_Click(int site)
{
    if (!mayActOn(site))
        return;
    trap(frmconsultantlistview::kModule, QStringLiteral("cmdRevertToLab_Click"), [&] {
        ConsultantOutcome done = ConsultantOutcome::NoSample;
        // Works on the sample whose report is on show, not on the row the grid happens to point
        // at.
        if (!writeOrTell(frmconsultantlistview::kModule, QStringLiteral("cmdRevertToLab_Click"),
                         tabs[size_t(site)].revert->text(), [&] { done = RevertToLab(site, tabs[size_t(site)].shown); }))
            return;
        if (done == ConsultantOutcome::NoSample)
            return;
        if (done == ConsultantOutcome::NoLongerThere)
            iMsg(NoLongerWithConsultant, vbInformation);
        // Reached both when the sample was sent back and when it had already gone, since the list
        // on screen is out of date either way.
        refillLists(site);
    });
}

void frmConsultantListView::cmdAck_Click(int site)
{
    if (!mayActOn(site))
        return;
    trap(frmconsultantlistview::kModule, QStringLiteral("cmdAck_Click"), [&] {
        const qint64 stored = tabs[size_t(site)].shown;
        // The blank row of an empty list has no sample to acknowledge.
        if (stored == 0)
            return;
        ConsultantOutcome done = ConsultantOutcome::Done;
        if (!writeOrTell(frmconsultantlistview::kModule, QStringLiteral("cmdAck_Click"),
                         tabs[size_t(site)].acknowledge->text(), [&] { done = ConAck(site, stored); }))
            return;
        if (done == ConsultantOutcome::NoLongerThere)
            iMsg(NoLongerWithConsultant, vbInformation);
        refillLists(site);
    });
}

// ---------------------------------------------------------------- the wait for new pages

bool frmConsultantListView::waiting() const
{
    // The running timer is the only sign of a wait; there is no separate flag to keep in step.
    return m_wait->isActive();
}

void frmConsultantListView::waitForPages(int site, qint64 stored)
{
    SiteTab& t = tabs[size_t(site)];
    frmeRefreshing->setVisible(true);
    if (t.current >= 1 && t.current < t.ready->rows())
        t.ready->setCellBackColor(t.current, 8, frmconsultantlistview::Red);
    // Site and sample are noted before the first poll, which reads them from these members and not
    // from the tab.
    m_waitSite = site;
    m_waitSample = stored;
    // The printing program needs a moment; ask about once a second, with the
    // site tabs shut so that nothing else acts on the sample meanwhile.
    SSTab1->setEnabled(false);
    // Started before the poll below: if the pages are already there, the poll ends the wait and
    // stops the timer. The other way round the timer would be left running.
    m_wait->start();
    pollPages();
}

void frmConsultantListView::pollPages()
{
    trap(frmconsultantlistview::kModule, QStringLiteral("CheckRefereshed"), [&] {
        // A site of -1 means that no wait is on. If the pages are not ready, or the check itself
        // fails, the timer goes on and the next tick asks again.
        if (m_waitSite < 0 || !IsReportReady(m_waitSample, m_waitSite))
            return;
        // Copied because endWait sets the member back to -1 before the list is filled.
        const int site = m_waitSite;
        SiteTab& t = tabs[size_t(site)];
        highlight(site, t.current, frmconsultantlistview::Green);
        // The wait ends before the list is read, so the timer is already stopped and the tabs open
        // again if that read fails.
        endWait();
        FillReadyGrid(site);
    });
}

// Puts everything that waitForPages changed back in place. It does no harm when no wait is on, so
// Cancel and closing the screen can call it freely.
void frmConsultantListView::endWait()
{
    m_wait->stop();
    m_waitSite = -1;
    m_waitSample = 0;
    SSTab1->setEnabled(true);
    frmeRefreshing->setVisible(false);
}

void frmConsultantListView::btnCancel_Click()
{
    // Gives up the waiting only: the saved comment stays stored, and the list and report are not
    // read again until the user asks.
    endWait();
}

void frmConsultantListView::Form_Unload()
{
    // Stops the timer, so a closed screen does not go on polling the database.
    endWait();
}

// ---------------------------------------------------------------- the document viewer

void frmConsultantListView::cmdDartViewer_Click()
{
    trap(frmconsultantlistview::kModule, QStringLiteral("cmdDartViewer_Click"), [&] {
        const QString typed = txtDartSampleID->text().trimmed();
        // An empty or non-numeric entry is passed over without a message.
        if (typed.isEmpty() || !IsNumeric(typed))
            return;
        const QString path = DocumentViewerPath();
        if (!QFileInfo(path).isFile()) {
            iMsg(DocumentViewerMissing, vbInformation);
            return;
        }
        // The number is the viewer's one argument; no shell is involved.
        if (!StartProgram(path, {Format(Val(typed), QStringLiteral("000000"))}))
            LogError(frmconsultantlistview::kModule, QStringLiteral("cmdDartViewer_Click"), 0,
                     QStringLiteral("The document viewer %1 did not start").arg(path));
    });
}

} // namespace qv

#include "moc_frmConsultantListView.cpp"
