/*
 * Edits a list of tests in memory: their print order, decimals and units change in a grid and are
 * stored only on Save. Two copies of the rows carry the state, m_listed as last read and m_rows as
 * shown; the difference between them decides whether Save is visible and what is written. The
 * first activation fills both, then clicks, the units picker and the move buttons change m_rows
 * and redraw the grid or one cell. Grid row n shows m_rows[n - 1], because row 0 holds the
 * headings.
 */
#include "definitions/screens/frmBioPODPU.h"
#include "definitions/screens/CodeListScreen.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basShared.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmbiopodpu {
const QString kModule = QStringLiteral("frmBioPODPU");
} // namespace frmbiopodpu
}

frmBioPODPU::frmBioPODPU(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry"));
    grdBio = new FlexGrid(this);
    grdBio->setObjectName(QStringLiteral("grdBio"));
    grdBio->setCols(3);
    grdBio->setFixedCols(0);
    grdBio->setFormatString(QStringLiteral("<Test Name           |^Decimal Places|<Units            "));
    QFont bold = grdBio->font();
    bold.setBold(true);
    grdBio->setFont(bold);
    // The picker belongs to no layout: it floats over whichever units cell was clicked, and
    // grdBio_Click gives it its place.
    lUnits = new QComboBox(this);
    lUnits->setObjectName(QStringLiteral("lUnits"));
    lUnits->hide();
    cmdUp = namedButton(this, "cmdUp", QStringLiteral("Move &Up"));
    cmdDown = namedButton(this, "cmdDown", QStringLiteral("Move &Down"));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdPrint = namedButton(this, "cmdPrint", QStringLiteral("&Print"));
    cmdCancel = namedButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    // The move buttons appear once a row is marked, as move() has nothing to act on before that.
    cmdUp->hide();
    cmdDown->hide();
    cmdSave->hide();

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdUp, cmdDown, cmdSave, cmdPrint})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(cmdCancel);
    auto* main = new QHBoxLayout(this);
    main->addWidget(grdBio, 1);
    main->addLayout(side);
    setCancelButton(cmdCancel);
    resize(620, 560);

    new HeldRepeat(cmdUp, [this] { FireUp(); });
    new HeldRepeat(cmdDown, [this] { FireDown(); });
    connect(grdBio, &FlexGrid::clicked, this, &frmBioPODPU::grdBio_Click);
    // activated comes from a choice by the user, also when the same entry is chosen again, and not
    // from setCurrentIndex, so preselecting the current units does not close the picker.
    connect(lUnits, &QComboBox::activated, this, &frmBioPODPU::lUnits_Click);
    lUnits->installEventFilter(this);
    keepsEscape(lUnits);
    connect(cmdSave, &QPushButton::clicked, this, &frmBioPODPU::SaveG);
    connect(cmdPrint, &QPushButton::clicked, this, &frmBioPODPU::cmdPrint_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // The lines on show against the lines read: a step of decimals round to
    // where it was, or a move and a move back, is no change.
    leaveGuard().watch(
        QStringLiteral("The print order, decimals and units"), [this] { return changed(); },
        [this] {
            // Dropping the edits needs no new read: the rows as read are copied back. The mark
            // goes too, since its index belonged to the dropped order.
            m_rows = m_listed;
            m_marked = -1;
            showRows();
            showPending();
        });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without saving?"));
}

bool frmBioPODPU::changed() const { return !PodpuEdits(m_listed, m_rows).isEmpty(); }

// Save is shown while the lines differ from those read.
void frmBioPODPU::showPending() { cmdSave->setVisible(changed()); }

void frmBioPODPU::Form_Activate()
{
    // A screen can be activated again while it is open; reading again then would throw away
    // unsaved edits.
    if (m_loaded)
        return;
    m_loaded = true;
    FillG();
    FillUnits();
}

void frmBioPODPU::FillG()
{
    trap(frmbiopodpu::kModule, QStringLiteral("FillG"), [&] {
        m_rows = LoadPodpuRows();
        // Both lists must start equal, otherwise changed() would report edits nobody made and Save
        // would show at once.
        m_listed = m_rows;
        m_marked = -1;
        showRows();
        showPending();
    });
}

void frmBioPODPU::FillUnits()
{
    trap(frmbiopodpu::kModule, QStringLiteral("FillUnits"), [&] {
        lUnits->clear();
        lUnits->addItems(ListTexts(QStringLiteral("UN"), false));
    });
}

// Rebuilds the whole grid from m_rows and colours the marked row again, so m_marked has to be
// right before the call.
void frmBioPODPU::showRows()
{
    ClearFGrid(grdBio);
    for (const PodpuRow& r : m_rows)
        grdBio->addItem(QStringList{r.shortName, r.dp, r.units});
    FixG(grdBio);
    if (m_marked >= 0) {
        grdBio->setRowBackColor(m_marked + 1, colourFromStored(vbYellow));
        grdBio->setRow(m_marked + 1);
    }
}

void frmBioPODPU::grdBio_Click()
{
    const int row = grdBio->mouseRow();
    const int col = grdBio->mouseCol();
    // With 5 tests rows 1 to 5 pass and row 6 is refused; with no tests even row 1 is refused, as
    // 1 > 0.
    if (row < 1 || col < 0 || row > m_rows.size())
        return;
    PodpuRow& r = m_rows[row - 1];
    if (col == 0) {
        m_marked = row - 1;
        showRows();
        cmdUp->show();
        cmdDown->show();
    } else if (col == 1) {
        r.dp = NextDecimals(r.dp);
        grdBio->setTextMatrix(row, 1, r.dp);
        showPending();
    } else {
        // The choice arrives later, in lUnits_Click, so the row it is meant for is remembered
        // here.
        m_unitsRow = row - 1;
        setEditing(true);
        // Units missing from the list give index -1: the picker opens with nothing selected and
        // the row keeps its text until a choice is made.
        lUnits->setCurrentIndex(lUnits->findText(r.units, Qt::MatchFixedString));
        const QRect cell = grdBio->cellRect(row, col);
        // The cell's rectangle is relative to the grid but the picker is placed within the screen,
        // so the grid's own position is added. A cell 80 wide gives a picker 120 wide, one of 150
        // keeps 150.
        lUnits->setGeometry(grdBio->x() + cell.x(), grdBio->y() + cell.y(), std::max(cell.width(), 120),
                            lUnits->sizeHint().height());
        lUnits->show();
        lUnits->raise();
        // The picker needs the focus for its key presses and its later loss of focus to reach
        // eventFilter.
        lUnits->setFocus();
    }
}

// While the units are chosen nothing else can be used.
void frmBioPODPU::setEditing(bool on)
{
    grdBio->setEnabled(!on);
    for (QPushButton* b : {cmdUp, cmdDown, cmdSave, cmdPrint, cmdCancel})
        b->setEnabled(!on);
}

void frmBioPODPU::lUnits_Click()
{
    if (m_unitsRow < 0 || m_unitsRow >= m_rows.size())
        return;
    m_rows[m_unitsRow].units = lUnits->currentText();
    grdBio->setTextMatrix(m_unitsRow + 1, 2, lUnits->currentText());
    m_unitsRow = -1;
    lUnits->hide();
    setEditing(false);
    showPending();
}

// Escape or a click elsewhere puts the units picker away unchosen: the cell
// keeps its units and the screen is usable again.
bool frmBioPODPU::eventFilter(QObject* o, QEvent* e)
{
    if (o == lUnits && lUnits->isVisible()) {
        const bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        // Opening the picker's own list takes the focus with the popup reason, and switching
        // windows takes it with the active window reason; without these exceptions either would
        // close the picker before a choice.
        const bool away = e->type() == QEvent::FocusOut
                          && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason
                          && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason;
        if (escape || away) {
            m_unitsRow = -1;
            lUnits->hide();
            setEditing(false);
            // Escape is swallowed so that it does not also act on the screen; a loss of focus is
            // passed on, because the combo box must still handle it.
            return escape;
        }
        // Units are chosen from the opened list only: an arrow, a letter or
        // the wheel on the closed picker would choose units the user never
        // saw listed. Space, F4 and Alt+arrow open the list; Tab leaves it.
        if (e->type() == QEvent::Wheel)
            return true;
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool opens = k->key() == Qt::Key_Space || k->key() == Qt::Key_F4 || k->key() == Qt::Key_Tab
                               || k->key() == Qt::Key_Backtab
                               || ((k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)
                                   && k->modifiers().testFlag(Qt::AltModifier));
            if (!opens)
                return true;
        }
    }
    return Screen::eventFilter(o, e);
}

void frmBioPODPU::move(int step)
{
    const int target = m_marked + step;
    // The mark is tested by itself: unmarked is -1, and a step of 1 would give target 0, which
    // looks valid.
    if (m_marked < 0 || target < 0 || target >= m_rows.size())
        return;
    m_rows.move(m_marked, target);
    m_marked = target;
    showRows();
    showPending();
}

void frmBioPODPU::FireUp() { move(-1); }
void frmBioPODPU::FireDown() { move(1); }

// Only what changed is written, each line over the values read; lines
// changed at another workstation meanwhile are read again with the user's
// decimals, units and order on top, so that a second Save writes knowingly.
void frmBioPODPU::SaveG()
{
    const bool saved = SaveOrTell(frmbiopodpu::kModule, QStringLiteral("SaveG"),
                                  QStringLiteral("print order, decimals and units"), {},
                                  [&] { SavePodpu(m_listed, m_rows); }, [&] { readAgainKeepingTyped(); }, {},
                                  ListNotSavedMessage);
    if (saved) {
        // FillG clears the mark and the order may differ after reading, so the marked test is
        // found again by its short name, not by its index.
        const QString marked = m_marked >= 0 ? m_rows[m_marked].shortName : QString();
        FillG();
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (!marked.isEmpty() && m_rows[i].shortName == marked)
                m_marked = int(i);
        showRows();
    }
}

void frmBioPODPU::readAgainKeepingTyped()
{
    const QString marked = m_marked >= 0 ? m_rows[m_marked].shortName : QString();
    const QList<PodpuRow> storedNow = LoadPodpuRows();
    // The merge needs the old m_listed to tell the user's edits from changes stored meanwhile, so
    // m_listed is replaced only afterwards.
    m_rows = PodpuOverStored(m_listed, m_rows, storedNow);
    m_listed = storedNow;
    m_marked = -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!marked.isEmpty() && m_rows[i].shortName == marked)
            m_marked = int(i);
    showRows();
    showPending();
}

void frmBioPODPU::cmdPrint_Click()
{
    trap(frmbiopodpu::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        LinePrinter& p = Printer().newDocument();
        QList<QStringList> rows;
        // Starts at row 0 so that the headings are printed as well. The text comes from the grid,
        // so edits not yet saved are printed too.
        for (int r = 0; r < grdBio->rows(); ++r)
            rows << QStringList{grdBio->textMatrix(r, 0), grdBio->textMatrix(r, 1), grdBio->textMatrix(r, 2)};
        p.printTable({1, 40, 65}, rows, int(rows.size()));
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmBioPODPU.cpp"
