/*
 * Edits one in-memory copy, m_panel, and redraws both grids from it after a change, so the grids
 * never hold data of their own. m_available is the other half of the state: a name moves between
 * it and a list on transfer and removal. Handlers change the list first, then call showGrid and
 * showAvailable, then let AntibioticPanelChanged decide through EnableSave whether Save opens.
 * Reading a panel needs a fixed order: ClearLists, FillAvailable, FillLists, because FillLists
 * only takes names out of m_available. Saving ends in reloadPanel, or in retakePanel when the
 * stored panel was changed elsewhere.
 */
#include "microbatch/screens/frmAntibioticLists.h"
#include "frame/core/Colours.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "microbatch/MicroSites.h"
#include "microbatch/screens/MicroBatchSideScreens.h"
#include "microbatch/screens/frmMicroSites.h"
#include "microbatch/screens/frmNewAntibiotics.h"
#include "microbatch/screens/frmOrganisms.h"
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace frmAntibioticListsFile {
const QString Module = QStringLiteral("frmAntibioticLists");
// Grid columns count from 0, and column 0 is the zero-width one set up in panelGrid, so the
// visible columns start at 1. These numbers must match the order of the format string there and of
// the cells added in showGrid.
constexpr int NameCol = 1;
constexpr int ArCol = 2;
constexpr int RcCol = 3;
constexpr int ArpCol = 4;

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}

// A picture button between the available list and a grid.
QPushButton* arrow(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const QString& tip)
{
    auto* b = named(new QPushButton(parent), QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(picture));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// Row 0 is the heading and the only row left by setRows(1). Data therefore starts at row 1, and
// list index i stands in grid row i + 1 throughout this screen.
FlexGrid* panelGrid(QWidget* parent, const char* name)
{
    auto* g = named(new FlexGrid(parent), QLatin1String(name));
    g->setFixedCols(0);
    g->setCols(5);
    g->setFormatString(
        QStringLiteral("|<Antibiotic                                    |^ AR  |^ RC  |^  ARP   "));
    g->setColWidth(0, 0);
    g->setRows(1);
    g->setMinimumSize(480, 220);
    return g;
}

// The drop-down is a child of the grid's viewport, so grid_Click can lay it over a cell using the
// cell's rectangle as it is. It stays hidden until an ARP cell is clicked.
QComboBox* priorityCombo(FlexGrid* grid, const char* name)
{
    auto* c = named(new QComboBox(grid->viewport()), QLatin1String(name));
    c->setVisible(false);
    return c;
}

// The frame of a list with its grid and its two move buttons.
QGroupBox* listFrame(QWidget* parent, const QString& caption, FlexGrid* grid, QPushButton* up, QPushButton* down)
{
    // The grid and buttons were created with the screen as parent; they move into the frame here,
    // which then owns them and lays them out.
    auto* frame = new QGroupBox(caption, parent);
    grid->setParent(frame);
    up->setParent(frame);
    down->setParent(frame);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch();
    auto* l = new QHBoxLayout(frame);
    l->addWidget(grid, 1);
    l->addLayout(buttons);
    return frame;
}
} // namespace frmAntibioticListsFile

frmAntibioticLists::frmAntibioticLists(QWidget* parent) : Screen(parent)
{
    using namespace frmAntibioticListsFile;
    setWindowTitle(QStringLiteral("Quorvane - Micro Information"));

    fraOrg = named(new QGroupBox(this), QStringLiteral("fraOrg"));
    cmbOrganismGroup = named(new QComboBox(fraOrg), QStringLiteral("cmbOrganismGroup"));
    cmbOrganismGroup->setMinimumWidth(220);
    cmbSite = named(new QComboBox(fraOrg), QStringLiteral("cmbSite"));
    // A site can be typed as well as picked. With NoInsert the typed text does not become an entry
    // of the list, so code that needs the site reads currentText and not the index.
    cmbSite->setEditable(true);
    cmbSite->setInsertPolicy(QComboBox::NoInsert);
    cmbSite->setMinimumWidth(220);
    auto* orgLayout = new QVBoxLayout(fraOrg);
    orgLayout->addWidget(new QLabel(QStringLiteral("Organism Group"), fraOrg));
    orgLayout->addWidget(cmbOrganismGroup);
    orgLayout->addWidget(new QLabel(QStringLiteral("Site"), fraOrg));
    orgLayout->addWidget(cmbSite);

    auto* fraAvailable = new QGroupBox(QStringLiteral("Available Antibiotics"), this);
    lstAvailable = named(new QListWidget(fraAvailable), QStringLiteral("lstAvailable"));
    lstAvailable->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAvailable->setMinimumWidth(220);
    (new QVBoxLayout(fraAvailable))->addWidget(lstAvailable);

    gPrimary = panelGrid(this, "gPrimary");
    gSecondary = panelGrid(this, "gSecondary");
    cmbPriorityPri = priorityCombo(gPrimary, "cmbPriorityPri");
    cmbPrioritySec = priorityCombo(gSecondary, "cmbPrioritySec");
    cmdMoveUpPri = button(this, "cmdMoveUpPri", QStringLiteral("Move Up"));
    cmdMoveDownPri = button(this, "cmdMoveDownPri", QStringLiteral("Move Down"));
    cmdMoveUpSec = button(this, "cmdMoveUpSec", QStringLiteral("Move Up"));
    cmdMoveDownSec = button(this, "cmdMoveDownSec", QStringLiteral("Move Down"));
    QGroupBox* fraPrimary =
        listFrame(this, QStringLiteral("Primary List"), gPrimary, cmdMoveUpPri, cmdMoveDownPri);
    QGroupBox* fraSecondary =
        listFrame(this, QStringLiteral("Secondary List"), gSecondary, cmdMoveUpSec, cmdMoveDownSec);

    cmdTransferToPrimary = arrow(this, "cmdTransferToPrimary", QStyle::SP_ArrowRight, QStringLiteral("To Primary"));
    cmdRemoveFromPrimary = arrow(this, "cmdRemoveFromPrimary", QStyle::SP_ArrowLeft, QStringLiteral("From Primary"));
    cmdTransferToSecondary =
        arrow(this, "cmdTransferToSecondary", QStyle::SP_ArrowRight, QStringLiteral("To Secondary"));
    cmdRemoveFromSecondary =
        arrow(this, "cmdRemoveFromSecondary", QStyle::SP_ArrowLeft, QStringLiteral("From Secondary"));
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(cmdTransferToPrimary);
    arrows->addWidget(cmdRemoveFromPrimary);
    arrows->addStretch();
    arrows->addWidget(cmdTransferToSecondary);
    arrows->addWidget(cmdRemoveFromSecondary);
    arrows->addStretch();

    cmdSave = button(this, "cmdSave", QStringLiteral("&Save"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"));
    cmdOrganisms = button(this, "cmdOrganisms", QStringLiteral("Organisms"));
    cmdNewSite = button(this, "cmdNewSite", QStringLiteral("New Site"));
    cmdNewOrganismGroup = button(this, "cmdNewOrganismGroup", QStringLiteral("New Organism Group"));
    cmdNewAntibiotic = button(this, "cmdNewAntibiotic", QStringLiteral("New Antibiotic"));

    auto* left = new QVBoxLayout;
    left->addWidget(fraOrg);
    left->addWidget(fraAvailable, 1);
    auto* lists = new QVBoxLayout;
    lists->addWidget(fraPrimary, 1);
    lists->addWidget(fraSecondary, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdNewOrganismGroup);
    side->addWidget(cmdOrganisms);
    side->addWidget(cmdNewSite);
    side->addWidget(cmdNewAntibiotic);
    side->addSpacing(16);
    for (const char* legend : {"AR = Auto Report", "RC = Report Criteria", "ARP = Auto Report Priority"})
        side->addWidget(new QLabel(QLatin1String(legend), this));
    side->addStretch();
    side->addWidget(cmdSave);
    side->addWidget(cmdCancel);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(arrows);
    main->addLayout(lists, 1);
    main->addLayout(side);
    setCancelButton(cmdCancel);

    // The sides must be filled before the connections below, which keep references and pointers to
    // these two elements, and before ClearLists, which draws through their grids. The array is a
    // member and does not move its elements, so those references last as long as the screen.
    m_sides = {Side{gPrimary, cmbPriorityPri, true}, Side{gSecondary, cmbPrioritySec, false}};
    Side& pri = m_sides[0];
    Side& sec = m_sides[1];

    // The activated signal comes from the user's choice and not from setCurrentIndex or
    // setEditText, so the Fill methods can reset both boxes without setting off another read of
    // the panel.
    connect(cmbOrganismGroup, &QComboBox::activated, this, &frmAntibioticLists::cmbOrganismGroup_Click);
    connect(cmbSite, &QComboBox::activated, this, &frmAntibioticLists::cmbSite_Click);
    connect(cmdTransferToPrimary, &QPushButton::clicked, this, [this, &pri] { transfer(pri); });
    connect(cmdTransferToSecondary, &QPushButton::clicked, this, [this, &sec] { transfer(sec); });
    connect(cmdRemoveFromPrimary, &QPushButton::clicked, this, [this, &pri] { removeFrom(pri); });
    connect(cmdRemoveFromSecondary, &QPushButton::clicked, this, [this, &sec] { removeFrom(sec); });
    connect(cmdMoveUpPri, &QPushButton::clicked, this, [this, &pri] { move(pri, true); });
    connect(cmdMoveDownPri, &QPushButton::clicked, this, [this, &pri] { move(pri, false); });
    connect(cmdMoveUpSec, &QPushButton::clicked, this, [this, &sec] { move(sec, true); });
    connect(cmdMoveDownSec, &QPushButton::clicked, this, [this, &sec] { move(sec, false); });
    for (Side* s : {&pri, &sec}) {
        connect(s->grid, &FlexGrid::clicked, this, [this, s] { grid_Click(*s); });
        // The drop-down does not belong to a row, so after a scroll it would lie over another
        // row's cell; it is put away instead.
        connect(s->grid, &FlexGrid::scrolled, s->priority, &QWidget::hide);
        connect(s->priority, &QComboBox::activated, this, [this, s](int index) { cmbPriority_Click(*s, index); });
        // The filter lets the screen see the drop-down lose the focus; see eventFilter.
        s->priority->installEventFilter(this);
    }
    connect(cmdSave, &QPushButton::clicked, this, &frmAntibioticLists::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdNewOrganismGroup, &QPushButton::clicked, this, &frmAntibioticLists::cmdNewOrganismGroup_Click);
    connect(cmdOrganisms, &QPushButton::clicked, this, &frmAntibioticLists::cmdOrganisms_Click);
    connect(cmdNewSite, &QPushButton::clicked, this, &frmAntibioticLists::cmdNewSite_Click);
    connect(cmdNewAntibiotic, &QPushButton::clicked, this, &frmAntibioticLists::cmdNewAntibiotic_Click);

    // Every road off the screen asks "Cancel without Saving?" while the
    // lists differ from those read or a site was typed since: Yes gives the
    // changes up, No stays; Save stores.
    m_siteBox = new EditRecord(this, QStringLiteral("the site"));
    m_siteBox->watch(cmbSite, BoxRule::text(), QStringLiteral("Site"));
    leaveGuard().watch(m_siteBox);
    // The first function tells whether there is something to lose, the second gives it up by
    // reading the stored panel again.
    leaveGuard().watch(QStringLiteral("the antibiotic panel"), [this] { return panelChanged(); },
                       [this] { reloadPanel(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));

    // FillSites empties the site box, so the generic site is set after it. The site record is
    // loaded after that, so the preset text does not count as a site typed by the user.
    ClearLists();
    FillAvailable();
    FillOrganismGroups();
    FillSites();
    cmbSite->setEditText(GenericPanelSite);
    m_siteBox->loadAbsent();
    EnableSave(false);
}

// The comparison uses the site the panel was read for, not the text in the box as the edit
// handlers do. A site typed since is watched separately by m_siteBox.
bool frmAntibioticLists::panelChanged() const
{
    return AntibioticPanelChanged(m_panel, m_panel.Site);
}

// Drops the edits in m_panel and starts from the full available list before reading. With no group
// chosen the lists simply stay empty. Both a completed save and giving up the changes end here.
void frmAntibioticLists::reloadPanel()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("FillLists"), [&] {
        ClearLists();
        FillAvailable();
        if (cmbOrganismGroup->currentIndex() >= 0)
            FillLists();
        EnableSave(false);
    });
}

void frmAntibioticLists::retakePanel(const QString& group, const QString& site)
{
    // The old m_panel goes in together with the freshly loaded one, so the user's changes must
    // still be in it at this point; calling ClearLists first would lose them.
    m_panel = RetakeAntibioticPanel(m_panel, LoadAntibioticPanel(group, site));
    // The panel is now read for the site it is saved under.
    m_siteBox->loadAbsent();
    m_available = AvailableAntibiotics();
    TakeOutOfAvailable(m_available, PanelTakenNames(m_panel));
    for (Side& s : m_sides) {
        // The merged list may be shorter than before. With row 4 current and 3 rows left the last
        // row, 2, becomes current; an empty list gives -1. The yellow mark is dropped, as its
        // index may now belong to another antibiotic.
        s.current = std::min(s.current, int(listOf(s).size()) - 1);
        s.marked = -1;
        s.priority->hide();
        showGrid(s);
    }
    showAvailable();
    // Save is worked out and not just switched off: changes carried over onto the stored panel
    // still wait to be written.
    EnableSave(panelChanged());
}

bool frmAntibioticLists::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a priority drop-down puts it away; opening its own list does not.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        for (Side& s : m_sides)
            if (watched == s.priority)
                s.priority->hide();
    // The event is passed on in either case, so the drop-down still does its own handling of the
    // lost focus.
    return Screen::eventFilter(watched, event);
}

// Replaces the whole panel, so unsaved edits go with it. m_available is left alone: a caller that
// goes on to read a panel must call FillAvailable as well, or names taken by the former panel stay
// missing.
void frmAntibioticLists::ClearLists()
{
    m_panel = AntibioticPanel{};
    for (Side& s : m_sides) {
        s.current = -1;
        s.marked = -1;
        s.priority->hide();
        showGrid(s);
    }
}

// Reads the complete list, including antibiotics already on the panel. Callers with a panel on
// show have to take those names out afterwards.
void frmAntibioticLists::FillAvailable()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("FillAvailable"), [&] {
        m_available = AvailableAntibiotics();
        showAvailable();
    });
}

void frmAntibioticLists::FillOrganismGroups()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("FillOrganismGroups"), [&] {
        cmbOrganismGroup->clear();
        cmbOrganismGroup->addItems(PanelOrganismGroups());
        // Adding items to an empty box selects the first one. Index -1 undoes that, so no group
        // counts as chosen until the user picks one; reloadPanel and cmbSite_Click test the index,
        // and cmdSave_Click the empty text.
        cmbOrganismGroup->setCurrentIndex(-1);
    });
}

// Leaves the site box empty, so each caller sets its text afterwards: the constructor to the
// generic site, cmdNewSite_Click to the site shown before.
void frmAntibioticLists::FillSites()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("FillSites"), [&] {
        cmbSite->clear();
        cmbSite->addItems(MicroSiteTexts());
        cmbSite->setCurrentIndex(-1);
        cmbSite->setEditText(QString());
    });
}

// Expects ClearLists and FillAvailable to have run: it removes the panel's names from m_available
// but puts none back, and it does not reset the yellow mark. The panel is read for the texts in
// the two boxes, and the site box is then taken as unchanged.
void frmAntibioticLists::FillLists()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("FillLists"), [&] {
        m_panel = LoadAntibioticPanel(cmbOrganismGroup->currentText(), cmbSite->currentText());
        m_siteBox->loadAbsent();
        TakeOutOfAvailable(m_available, m_panel.Listed);
        for (Side& s : m_sides) {
            // The first row becomes current when there is one, so Move and Remove have a row to
            // work on without a click.
            s.current = listOf(s).isEmpty() ? -1 : 0;
            showGrid(s);
        }
        showAvailable();
    });
}

// Save and the ways to another panel or screen are opposites: one side is enabled exactly when the
// other is not. That keeps a pending edit from being replaced by another panel's lists.
void frmAntibioticLists::EnableSave(bool on)
{
    cmdSave->setEnabled(on);
    fraOrg->setEnabled(!on);
    for (QPushButton* b : {cmdNewOrganismGroup, cmdOrganisms, cmdNewSite, cmdNewAntibiotic})
        b->setEnabled(!on);
    // When Save is off, the loop has enabled this button whether or not its opener is set, so the
    // opener has to be considered after the loop.
    enableForOpener(cmdNewOrganismGroup, MicroBatchSideScreens::genericList);
}

// Offers one priority per data row: a grid of 4 rows has the heading and 3 antibiotics, giving 1,
// 2 and 3.
void frmAntibioticLists::FillPriorityCombo(FlexGrid* grid, QComboBox* combo)
{
    combo->clear();
    for (int n = 1; n < grid->rows(); ++n)
        combo->addItem(QString::number(n));
}

void frmAntibioticLists::showGrid(Side& s)
{
    using namespace frmAntibioticListsFile;
    const PanelList& list = listOf(s);
    // The scroll position is read before setRows(1) throws the data rows away, so a redraw after a
    // click does not jump back to the top.
    const int top = s.grid->topRow();
    s.grid->setRows(1);
    for (int i = 0; i < list.size(); ++i) {
        const PanelRow& r = list[i];
        // The AR cell gets no text, as its state is drawn as a tick or cross below. Priority 0
        // means none and is shown as a blank cell.
        s.grid->addItem(QStringList{QString(), r.AntibioticName, QString(), r.AutoReportIf,
                                    r.AutoPriority == 0 ? QString() : QString::number(r.AutoPriority)});
        const int row = s.grid->rows() - 1;
        s.grid->setCellPicture(row, ArCol, r.AutoReport ? GridPicture::SquareTick : GridPicture::SquareCross);
        if (i == s.marked)
            s.grid->setCellBackColor(row, NameCol, colourFromStored(vbYellow));
    }
    // After a removal the old top row may be gone. With top row 6 and only 5 rows left, the
    // position is not restored.
    if (top < s.grid->rows())
        s.grid->setTopRow(top);
    // The current index counts from 0 without the heading, so index 0 selects grid row 1. With -1
    // no row is set.
    if (s.current >= 0 && s.current < list.size())
        s.grid->setRow(s.current + 1);
}

// Shows the names in the order of m_available. transfer relies on this, using the row in the box
// as the index into m_available.
void frmAntibioticLists::showAvailable()
{
    lstAvailable->clear();
    lstAvailable->addItems(m_available);
}

void frmAntibioticLists::cmbOrganismGroup_Click()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmbOrganismGroup_Click"), [&] {
        ClearLists();
        FillAvailable();
        // A newly chosen group starts at the generic site. The text must be set before FillLists,
        // which reads the site from the box.
        cmbSite->setEditText(GenericPanelSite);
        FillLists();
    });
}

void frmAntibioticLists::cmbSite_Click()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmbSite_Click"), [&] {
        ClearLists();
        // Without a group there is no panel to read, so the lists stay empty.
        if (cmbOrganismGroup->currentIndex() < 0)
            return;
        FillAvailable();
        FillLists();
    });
}

void frmAntibioticLists::transfer(Side& s)
{
    trap(frmAntibioticListsFile::Module,
         s.primary ? QStringLiteral("cmdTransferToPrimary_Click") : QStringLiteral("cmdTransferToSecondary_Click"),
         [&] {
             const QList<QListWidgetItem*> chosen = lstAvailable->selectedItems();
             if (!chosen.isEmpty()) {
                 const int i = lstAvailable->row(chosen.first());
                 // The name leaves the available list in the same step as it joins the panel, so
                 // it is not offered twice. It joins at the end with automatic report off, no
                 // criterion and no priority, and becomes the current row.
                 listOf(s).append(PanelRow{m_available.takeAt(i), false, QString(), 0});
                 s.current = int(listOf(s).size()) - 1;
                 showGrid(s);
                 showAvailable();
             }
             EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
         });
}

void frmAntibioticLists::removeFrom(Side& s)
{
    trap(frmAntibioticListsFile::Module,
         s.primary ? QStringLiteral("cmdRemoveFromPrimary_Click") : QStringLiteral("cmdRemoveFromSecondary_Click"),
         [&] {
             PanelList& list = listOf(s);
             // Besides having nothing to remove, an empty list would give clamp an upper bound of
             // -1 below its lower bound of 0, which is not allowed.
             if (list.isEmpty())
                 return;
             // With no current row (-1) the first row is removed. Only the name goes back to the
             // available list, so the row's criterion and priority are lost and a new transfer
             // starts blank.
             const int i = std::clamp(s.current, 0, int(list.size()) - 1);
             m_available.append(list.takeAt(i).AntibioticName);
             // The row that moves up into the gap becomes current. After removing index 3 of 4
             // rows there is none, so the new last row, 2, is taken.
             s.current = list.isEmpty() ? -1 : std::min(i, int(list.size()) - 1);
             s.marked = -1;
             s.priority->hide();
             showGrid(s);
             showAvailable();
             EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
         });
}

void frmAntibioticLists::move(Side& s, bool up)
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmdMove_Click"), [&] {
        PanelList& list = listOf(s);
        if (s.current < 0 || s.current >= list.size())
            return;
        // Moving up from the first row or down from the last gives an index outside the list, and
        // nothing happens.
        const int to = up ? s.current - 1 : s.current + 1;
        if (to < 0 || to >= list.size())
            return;
        list.swapItemsAt(s.current, to);
        // The yellow mark follows its antibiotic and not its position. Moving row 2 up to 1 takes
        // a mark on 2 to 1, and a mark on 1 to 2. The priorities are part of the rows and travel
        // with them.
        if (s.marked == s.current)
            s.marked = to;
        else if (s.marked == to)
            s.marked = s.current;
        s.current = to;
        s.priority->hide();
        showGrid(s);
        EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
    });
}

void frmAntibioticLists::grid_Click(Side& s)
{
    using namespace frmAntibioticListsFile;
    trap(frmAntibioticListsFile::Module, s.primary ? QStringLiteral("gPrimary_Click") : QStringLiteral("gSecondary_Click"),
         [&] {
             s.priority->hide();
             PanelList& list = listOf(s);
             // A click on the heading gives -1 and ends here, with an open drop-down already put
             // away.
             const int i = s.grid->mouseRow() - 1;
             if (i < 0 || i >= list.size())
                 return;
             s.current = i;
             s.marked = i;
             PanelRow& row = list[i];
             const int col = s.grid->mouseCol();
             if (col == ArCol) {
                 ToggleAutoReport(row, s.primary);
                 EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
             } else if (col == RcCol) {
                 row.AutoReportIf = NextReportCriterion(row.AutoReportIf);
                 EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
             }
             // The grid is redrawn before the drop-down is placed: the redraw rebuilds the rows
             // and may scroll, and scrolling hides the drop-down.
             showGrid(s);
             // Only a row with automatic report on can be given a priority.
             if (col == ArpCol && row.AutoReport) {
                 FillPriorityCombo(s.grid, s.priority);
                 const QRect cell = s.grid->cellRect(i + 1, ArpCol);
                 s.priority->setGeometry(cell.left(), cell.top(), cell.width(), s.priority->sizeHint().height());
                 // The drop-down opens blank and does not show the row's present priority. Leaving
                 // it without a choice changes nothing.
                 s.priority->setCurrentIndex(-1);
                 s.priority->show();
                 s.priority->setFocus();
                 EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
             }
         });
}

void frmAntibioticLists::cmbPriority_Click(Side& s, int index)
{
    trap(frmAntibioticListsFile::Module,
         s.primary ? QStringLiteral("cmbPriorityPri_Click") : QStringLiteral("cmbPrioritySec_Click"), [&] {
             // Text that is not a number converts to 0 and is not applied. The choice goes to the
             // current row, which is the one whose ARP cell opened the drop-down, and the whole
             // list is passed along with it.
             const int n = s.priority->itemText(index).toInt();
             if (n > 0)
                 ChoosePriority(listOf(s), s.current, n);
             s.priority->hide();
             showGrid(s);
             EnableSave(AntibioticPanelChanged(m_panel, cmbSite->currentText()));
         });
}

void frmAntibioticLists::cmdSave_Click()
{
    // A refused or failed save keeps the lists on show and Save enabled; one
    // refused because the panel was changed at another workstation shows it
    // as stored now with the user's changes on top, so a second Save writes
    // them knowingly.
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        const QString group = cmbOrganismGroup->currentText();
        if (group.trimmed().isEmpty()) {
            iMsg(QStringLiteral("SELECT Organism"), vbCritical + vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        // An empty refusal means the panel may be written. Otherwise its text is shown and the
        // edits stay as they are.
        const QString refusal = AntibioticPanelRefusal(m_panel);
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        // Only a change made elsewhere is dealt with here. Another exception goes out to the trap
        // and skips reloadPanel, so the edits are not thrown away by a failed write.
        try {
            SaveAntibioticPanel(group, cmbSite->currentText(), m_panel);
        } catch (const db::ChangedElsewhere& e) {
            iMsg(ChangedElsewhereText(QStringLiteral("antibiotic panel"), QString(), e.columns()), vbExclamation);
            retakePanel(group, cmbSite->currentText());
            return;
        }
        // The panel as stored is the one loaded now: a later save writes over it.
        reloadPanel();
    });
}

void frmAntibioticLists::cmdNewOrganismGroup_Click()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmdNewOrganismGroup_Click"), [&] {
        if (callOpener(MicroBatchSideScreens::genericList, QStringLiteral("OR"), QStringLiteral("Organism Group"),
                       QStringLiteral("Organism Groups")))
            FillOrganismGroups();
    });
}

void frmAntibioticLists::cmdOrganisms_Click()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmdOrganisms_Click"),
         [&] { Screen::instance<frmOrganisms>().showModal(); });
}

void frmAntibioticLists::cmdNewSite_Click()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmdNewSite_Click"), [&] {
        Screen::instance<frmMicroSites>().showModal();
        // The panel on show stays under the site it was read for, so a later
        // save cannot write it under an emptied site box.
        const QString site = cmbSite->currentText();
        FillSites();
        // Setting the text does not emit activated, so the panel on show is not read again.
        cmbSite->setEditText(site);
    });
}

void frmAntibioticLists::cmdNewAntibiotic_Click()
{
    trap(frmAntibioticListsFile::Module, QStringLiteral("cmdNewAntibiotic_Click"), [&] {
        Screen::instance<frmNewAntibiotics>().showModal();
        // The full list is read again to bring in new antibiotics, and the names on both lists are
        // then taken out of it, or they could be transferred a second time. The panel itself is
        // not touched.
        FillAvailable();
        QStringList shown;
        for (const PanelRow& r : m_panel.Primary + m_panel.Secondary)
            shown.append(r.AntibioticName);
        TakeOutOfAvailable(m_available, shown);
        showAvailable();
    });
}

} // namespace qv

#include "moc_frmAntibioticLists.cpp"
