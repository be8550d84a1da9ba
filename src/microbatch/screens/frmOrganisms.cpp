/*
 * Edits the organisms of one group in memory and writes them to the database only on Save.
 * Choosing a group reads its rows into m_rows; clicks, adds, deletes and moves change m_rows
 * alone, and showGrid then redraws the grid and shows Save only while something is waiting.
 * SaveDetails sends the edits and reads the group again, or, when another workstation got there
 * first, lays the user's changes over the newly read rows. Two guards stand before the loss of
 * work: one for leaving the screen, one for switching group. Grid row 0 is the heading, so
 * organism i of m_rows sits on grid row i + 1.
 */
#include "microbatch/screens/frmOrganisms.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "db/GuardedWrite.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "microbatch/Organisms.h"
#include "microbatch/screens/MicroBatchSideScreens.h"
#include "microbatch/screens/frmMicroSites.h"
#include <QComboBox>
#include <QHash>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qv {

namespace frmOrganismsFile {
// Handed to trap with the name of the running method, so both go together wherever an action is
// trapped.
const QString Module = QStringLiteral("frmOrganisms");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}

// The object name given here matches the member's name, which lets the box be found by that name
// among the children of its parent.
QLineEdit* box(QWidget* parent, const char* name)
{
    return named(new QLineEdit(parent), QLatin1String(name));
}
} // namespace frmOrganismsFile

frmOrganisms::frmOrganisms(QWidget* parent) : Screen(parent)
{
    using frmOrganismsFile::box;
    using frmOrganismsFile::button;
    setWindowTitle(QStringLiteral("Quorvane - Organisms"));

    cmbGroups = named(new QComboBox(this), QStringLiteral("cmbGroups"));
    cmbGroups->setMinimumWidth(220);
    grdOrg = named(new FlexGrid(this), QStringLiteral("grdOrg"));
    grdOrg->setFixedCols(0);
    grdOrg->setCols(6);
    grdOrg->setFormatString(QStringLiteral(
        "<Code            |<Organism Name                                                             |<Short Name   "
        "          |<Report Name         |<Site                       |<Mystria Name    "));
    // Every column shows without scrolling sideways, the last ("Mystria
    // Name") whole, whatever the font makes of the headings' widths.
    int columnsTwips = 0;
    // The widths are summed in twips and turned into pixels once, after the sum. With columns
    // making 900 pixels and 20 beside them the minimum width is 920; with 700 and 20 the floor of
    // 860 applies.
    for (int c = 0; c < grdOrg->cols(); ++c)
        columnsTwips += grdOrg->colWidth(c);
    // Room needed besides the columns: the frame on both sides, the upright scroll bar even when
    // it is not showing, and 2 pixels over.
    const int besideColumns = 2 * grdOrg->frameWidth() + grdOrg->verticalScrollBar()->sizeHint().width() + 2;
    grdOrg->setMinimumSize(std::max(860, columnsTwips / FlexGrid::TwipsPerPixel + besideColumns), 380);

    auto* fraAdd = named(new QGroupBox(QStringLiteral("New Organism"), this), QStringLiteral("fraAdd"));
    txtCode = box(fraAdd, "txtCode");
    txtNewOrg = box(fraAdd, "txtNewOrg");
    txtShortName = box(fraAdd, "txtShortName");
    txtReportName = box(fraAdd, "txtReportName");
    cmbSite = named(new QComboBox(fraAdd), QStringLiteral("cmbSite"));
    txtMystriaName = box(fraAdd, "txtMystriaName");
    cmdAdd = button(fraAdd, "cmdAdd", QStringLiteral("Add"));
    cmdAddSite = button(fraAdd, "cmdAddSite", QStringLiteral("Add New Site"));
    auto* entry = new QGridLayout(fraAdd);
    // The order of this table is the order on the screen: each pair takes the next layout column,
    // caption in row 0 and field in row 1. After the loop col is 6, the free column where the two
    // buttons go, so a field added here moves them along by itself.
    const std::pair<const char*, QWidget*> fields[] = {
        {"Code", txtCode},         {"New Organism", txtNewOrg}, {"Short Name", txtShortName},
        {"Report Name", txtReportName}, {"Site", cmbSite},       {"Mystria", txtMystriaName}};
    int col = 0;
    for (const auto& [caption, field] : fields) {
        entry->addWidget(new QLabel(QLatin1String(caption), fraAdd), 0, col);
        entry->addWidget(field, 1, col);
        ++col;
    }
    // Column 1 is the organism name. It is the only column with a stretch, so it takes the spare
    // width when the window grows.
    entry->setColumnStretch(1, 2);
    entry->addWidget(cmdAdd, 1, col);
    entry->addWidget(cmdAddSite, 0, col);

    cmdNewGroup = button(this, "cmdNewGroup", QStringLiteral("Add New Group"));
    bMoveUp = button(this, "bMoveUp", QStringLiteral("Move Up"));
    bMoveDown = button(this, "bMoveDown", QStringLiteral("Move Down"));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("Delete"));
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save Details"));
    cmdSave->setStyleSheet(QStringLiteral("background-color: yellow"));
    cmdXL = button(this, "cmdXL", QStringLiteral("Export to Excel"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting..."), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->setVisible(false);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Organism Group"), this));
    side->addWidget(cmbGroups);
    side->addWidget(cmdNewGroup);
    side->addSpacing(16);
    side->addWidget(bMoveUp);
    side->addWidget(bMoveDown);
    side->addWidget(cmdDelete);
    side->addStretch();
    side->addWidget(lblExcelInfo);
    side->addWidget(cmdXL);
    side->addWidget(cmdSave);
    side->addWidget(cmdCancel);
    auto* members = new QVBoxLayout;
    members->addWidget(new QLabel(QStringLiteral("Members of this Group"), this));
    members->addWidget(grdOrg, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(members, 1);
    top->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(fraAdd);
    setCancelButton(cmdCancel);

    // Typing in the add boxes is work the screen asks about; the site is a
    // choice the next add takes, not typing.
    m_addBoxes = new EditRecord(this, QStringLiteral("the organism being added"));
    m_addBoxes->watch(txtCode, BoxRule::text(), QStringLiteral("Code"));
    m_addBoxes->watch(txtNewOrg, BoxRule::text(100), QStringLiteral("New Organism"));
    m_addBoxes->watch(txtShortName, BoxRule::text(15), QStringLiteral("Short Name"));
    m_addBoxes->watch(txtReportName, BoxRule::text(), QStringLiteral("Report Name"));
    m_addBoxes->watch(txtMystriaName, BoxRule::text(), QStringLiteral("Mystria"));
    m_addBoxes->loadAbsent();
    const auto gridChanged = [this] { return m_rows.changed(); };
    // Giving up the changes needs the redraw as well as the revert: showGrid is what puts the old
    // rows back on the screen and hides Save.
    const auto dropGrid = [this] {
        m_rows.revert();
        showGrid();
    };
    // Leaving: Yes gives everything up; No saves the grid and closes, unless
    // the add boxes still hold typing to add.
    leaveGuard().watch(m_addBoxes);
    leaveGuard().watch(QStringLiteral("the organisms of the group"), gridChanged, dropGrid);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"),
                                 [this] { return SaveDetails() && !m_addBoxes->changed(); });
    // Another group replaces the grid only: the add boxes stay for it.
    m_groupGuard = new LeaveGuard(this);
    m_groupGuard->watch(QStringLiteral("the organisms of the group"), gridChanged, dropGrid,
                        [this] { return SaveDetails(); });
    m_groupGuard->setQuestion(QStringLiteral("Save Changes?"));

    // Nothing is typed and no row is marked yet. Add waits for showAddButton; the move and delete
    // buttons wait for a click on an organism in grdOrg_Click.
    cmdAdd->setVisible(false);
    bMoveUp->setEnabled(false);
    bMoveDown->setEnabled(false);
    cmdDelete->setVisible(false);
    cmdSave->setVisible(false);
    enableForOpener(cmdNewGroup, MicroBatchSideScreens::genericList);

    // The move buttons have no clicked connection below; HeldRepeat is what calls FireUp and
    // FireDown.
    new HeldRepeat(bMoveUp, [this] { FireUp(); });
    new HeldRepeat(bMoveDown, [this] { FireDown(); });
    // QComboBox has no signal for gaining the focus, so eventFilter watches for it.
    cmbGroups->installEventFilter(this);
    // The activated signal comes only from a choice by the user. FillGroups and groupChosen can
    // therefore set the index in code without starting groupChosen again.
    connect(cmbGroups, qOverload<int>(&QComboBox::activated), this, &frmOrganisms::groupChosen);
    connect(grdOrg, &FlexGrid::clicked, this, &frmOrganisms::grdOrg_Click);
    connect(txtCode, &QLineEdit::textChanged, this, &frmOrganisms::showAddButton);
    connect(txtNewOrg, &QLineEdit::textChanged, this, &frmOrganisms::showAddButton);
    connect(cmdAdd, &QPushButton::clicked, this, &frmOrganisms::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmOrganisms::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveDetails(); });
    connect(cmdNewGroup, &QPushButton::clicked, this, &frmOrganisms::cmdNewGroup_Click);
    connect(cmdAddSite, &QPushButton::clicked, this, &frmOrganisms::cmdAddSite_Click);
    connect(cmdXL, &QPushButton::clicked, this, [this] {
        trap(frmOrganismsFile::Module, QStringLiteral("cmdXL_Click"), [&] { ExportGridToExcel(grdOrg, this, {}); });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // No group is chosen yet, so no organisms are read; showGrid draws the empty list and settles
    // whether Save shows.
    FillGroups();
    FillSites();
    showGrid();
}

bool frmOrganisms::eventFilter(QObject* watched, QEvent* event)
{
    // Not when the focus only comes back with the window (after the
    // question's own box closes): Cancel would be asked again at once.
    if (watched == cmbGroups && event->type() == QEvent::FocusIn) {
        // The cast holds because the type has just been checked: a FocusIn event is a QFocusEvent.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            cmbGroups_GotFocus();
    }
    // The event goes on to the base class in every case, so the question does not keep the focus
    // from the list.
    return Screen::eventFilter(watched, event);
}

// Reads the groups again and keeps the chosen one by its text, since its position may have
// shifted. The index is set even when the text is not found: findText then gives -1 and no group
// is selected, where addItems alone would have left the first one selected.
void frmOrganisms::FillGroups()
{
    trap(frmOrganismsFile::Module, QStringLiteral("FillGroups"), [&] {
        const QString chosen = cmbGroups->currentText();
        cmbGroups->clear();
        cmbGroups->addItems(OrganismGroups());
        cmbGroups->setCurrentIndex(cmbGroups->findText(chosen));
    });
}

// Reads the sites again and goes back to the first, so an earlier choice of site is not kept. With
// no sites, index 0 does not exist and the box stays without a choice.
void frmOrganisms::FillSites()
{
    trap(frmOrganismsFile::Module, QStringLiteral("FillSites"), [&] {
        cmbSite->clear();
        cmbSite->addItems(OrganismSites());
        cmbSite->setCurrentIndex(0);
    });
}

void frmOrganisms::FillList()
{
    trap(frmOrganismsFile::Module, QStringLiteral("FillList"), [&] {
        // The read is finished before load is called. If it throws, m_rows and m_shownGroup both
        // still belong to the group shown before.
        m_rows.load(cmbGroups->currentText(), ReadOrganisms(cmbGroups->currentText()));
        // groupChosen compares with this name and returns the list to it when the user stays, so
        // it must change together with the rows.
        m_shownGroup = cmbGroups->currentText();
        showGrid();
        bMoveUp->setEnabled(false);
        bMoveDown->setEnabled(false);
        cmdDelete->setVisible(false);
    });
}

// Redraws everything from m_rows and keeps no state of its own, so each change to m_rows has to be
// followed by a call. The marked organism, if there is one, becomes the current grid row, one
// further down because of the heading.
void frmOrganisms::showGrid()
{
    QList<QStringList> rows;
    for (int i = 0; i < m_rows.count(); ++i)
        rows << m_rows.at(i);
    ShowListRows(grdOrg, rows, m_rows.marked());
    if (m_rows.marked() >= 0)
        grdOrg->setRow(m_rows.marked() + 1);
    cmdSave->setVisible(m_rows.changed());
}

void frmOrganisms::cmbGroups_GotFocus()
{
    // Asked as the list is entered; asked again at the choice if the changes
    // are still there (Cancel, or a save refused).
    trap(frmOrganismsFile::Module, QStringLiteral("cmbGroups_GotFocus"), [&] {
        m_groupGuard->mayLeave();
        showGrid();
    });
}

// The tests run from left to right, so the question comes only when a different group was picked
// and changes are waiting. If the user stays, the list has already moved to the new name and is
// set back to the group whose rows are still in the grid.
void frmOrganisms::groupChosen()
{
    if (cmbGroups->currentText() != m_shownGroup && m_rows.changed() && !m_groupGuard->mayLeave()) {
        cmbGroups->setCurrentIndex(cmbGroups->findText(m_shownGroup));
        showGrid();
        return;
    }
    FillList();
}

// Spaces alone do not count as a code or a name. cmdAdd_Click trims in the same way, so a row
// added through the visible button has both.
void frmOrganisms::showAddButton()
{
    cmdAdd->setVisible(!txtCode->text().trimmed().isEmpty() && !txtNewOrg->text().trimmed().isEmpty());
}

void frmOrganisms::cmdAdd_Click()
{
    trap(frmOrganismsFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        // The cells follow the order of the grid's headings. The code is stored in capitals: " sau
        // " becomes "SAU".
        m_rows.append({txtCode->text().trimmed().toUpper(), txtNewOrg->text().trimmed(), txtShortName->text().trimmed(),
                       txtReportName->text().trimmed(), cmbSite->currentText(), txtMystriaName->text().trimmed()});
        clearAddBoxes();
        showGrid();
        txtNewOrg->setFocus();
    });
}

void frmOrganisms::clearAddBoxes()
{
    // Each clear that empties a box with text sends textChanged; for the code and the name that
    // runs showAddButton, which hides Add again.
    for (QLineEdit* e : {txtCode, txtNewOrg, txtShortName, txtReportName, txtMystriaName})
        e->clear();
    // Comes after the clearing, so that the record starts afresh from empty boxes and the typing
    // just added is not asked about on leaving.
    m_addBoxes->loadAbsent();
}

void frmOrganisms::grdOrg_Click()
{
    trap(frmOrganismsFile::Module, QStringLiteral("grdOrg_Click"), [&] {
        const int r = grdOrg->mouseRow();
        const int c = grdOrg->mouseCol();
        if (r < 0)
            return;
        if (r == 0) {
            // A heading click in no column gives a negative number, which is taken as column 0,
            // the code.
            m_rows.sortBy(std::max(0, c));
            showGrid();
            return;
        }
        if (r - 1 >= m_rows.count())
            return;
        // Marked and redrawn before any box opens, so the user sees which organism the question is
        // about.
        m_rows.mark(r - 1);
        showGrid();
        // Only the short name, report name and Mystria name open a box. A click on the code, name
        // or site just marks the row.
        if (c == 2 || c == 3 || c == 5)
            editCell(r - 1, c);
        bMoveUp->setEnabled(true);
        bMoveDown->setEnabled(true);
        cmdDelete->setVisible(true);
    });
}

// index counts organisms from 0, without the heading, and col must be 2, 3 or 5: any other column
// would get the last prompt.
void frmOrganisms::editCell(int index, int col)
{
    const QString prompt = col == 2 ? QStringLiteral("Short Name")
                         : col == 3 ? QStringLiteral("Report Name")
                                    : QStringLiteral("Mysteria Name");
    grdOrg->setEnabled(false);
    const std::optional<QString> answer = iBOXOrCancel(prompt, QStringLiteral("Quorvane"), m_rows.cell(index, col));
    // Enabled again before the answer is looked at, so that Cancel does not leave the grid dead.
    grdOrg->setEnabled(true);
    // Cancel leaves the name as it was; an empty "O. K." empties it.
    if (!answer)
        return;
    m_rows.setCell(index, col, *answer);
    showGrid();
}

void frmOrganisms::cmdDelete_Click()
{
    trap(frmOrganismsFile::Module, QStringLiteral("cmdDelete_Click"), [&] {
        const int i = m_rows.marked();
        if (i < 0)
            return;
        // Takes the row out of m_rows only; the stored organism stays until SaveDetails runs.
        m_rows.remove(i);
        showGrid();
        cmdDelete->setVisible(false);
        bMoveUp->setEnabled(false);
        bMoveDown->setEnabled(false);
        cmdSave->setFocus();
    });
}

void frmOrganisms::FireUp()
{
    move(true);
}

void frmOrganisms::FireDown()
{
    move(false);
}

// A negative result from moveUp or moveDown means nothing moved, and the grid is left as it is.
// The error trap gets the name of the direction's own method, not of this shared one.
void frmOrganisms::move(bool up)
{
    trap(frmOrganismsFile::Module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        const int i = m_rows.marked();
        if (i < 0)
            return;
        if ((up ? m_rows.moveUp(i) : m_rows.moveDown(i)) < 0)
            return;
        showGrid();
    });
}

bool frmOrganisms::SaveDetails()
{
    if (!m_rows.changed())
        return true;
    // Only what changed is written, over what was read, all or nothing. A
    // row changed or deleted at another workstation meanwhile refuses the
    // save in one sentence; the grid then shows the group as stored now with
    // the user's changes on top, for a second Save.
    bool changedElsewhere = false;
    // The conflict is caught inside the trapped action, so the result of trap cannot tell it from
    // a good save; changedElsewhere carries that out.
    const bool saved = trap(frmOrganismsFile::Module, QStringLiteral("SaveDetails"), [&] {
        try {
            SaveOrganismEdits(m_rows);
        } catch (const db::ChangedElsewhere& e) {
            changedElsewhere = true;
            // Named by the grid's headings; the name and site only find the row.
            static const QHash<QString, QString> headings = {
                {QStringLiteral("code"), QStringLiteral("Code")},
                {QStringLiteral("shortname"), QStringLiteral("Short Name")},
                {QStringLiteral("reportname"), QStringLiteral("Report Name")},
                {QStringLiteral("mystrianame"), QStringLiteral("Mystria Name")},
                {QStringLiteral("listorder"), QStringLiteral("the order")}};
            // Columns without a heading are passed over and repeats are dropped: "ShortName",
            // "name", "shortname" gives "Short Name" once.
            QStringList named;
            for (const QString& c : e.columns())
                if (const QString h = headings.value(c.toLower()); !h.isEmpty() && !named.contains(h))
                    named.append(h);
            iMsg(ChangedElsewhereText(QStringLiteral("organism list"), QString(), named), vbExclamation);
            // Reads by the group held in m_rows, not by the list box: when the save comes from
            // switching group, the box already shows the new one.
            m_rows.retake(ReadOrganisms(m_rows.group()));
            showGrid();
            return;
        }
        // Reads the list box's group, so a save made while switching already brings in the newly
        // chosen group.
        FillList();
    });
    if (!saved && !changedElsewhere)
        TellListNotSaved();
    // False after a conflict too, so that leaving or switching group stops and the user sees the
    // merged rows first.
    return saved && !changedElsewhere;
}

void frmOrganisms::cmdNewGroup_Click()
{
    trap(frmOrganismsFile::Module, QStringLiteral("cmdNewGroup_Click"), [&] {
        // The groups are read again only when the opener reports true; the organisms in the grid
        // are not touched.
        if (callOpener(MicroBatchSideScreens::genericList, QStringLiteral("OR"), QStringLiteral("Organism Group"),
                       QStringLiteral("Organism Groups")))
            FillGroups();
    });
}

void frmOrganisms::cmdAddSite_Click()
{
    trap(frmOrganismsFile::Module, QStringLiteral("cmdAddSite_Click"), [&] {
        // The sites are read again once the modal screen has closed, whatever was done there.
        Screen::instance<frmMicroSites>().showModal();
        FillSites();
    });
}

} // namespace qv

#include "moc_frmOrganisms.cpp"
