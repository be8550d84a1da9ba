/*
 * Puts the tests of one of three departments in print order and stores that order. Two lists carry
 * the state: m_rows is the order on show and m_listed the order read, and their difference decides
 * whether Save is visible and whether leaving asks first. LoadTestDefinitions fills both, Update
 * and the Move buttons rearrange m_rows, and RenumberRows paints the grid from it. SavePriorities
 * writes the order and then makes the two lists equal. Grid row r shows m_rows[r - 1], because row
 * 0 is the heading.
 */
#include "definitions/screens/frmPrintPriorities.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmprintpriorities {
const QString kModule = QStringLiteral("frmPrintPriorities");
// Entry i belongs to optDepartment[i], and m_shown is an index into it, so the captions, these
// prefixes and kDepartmentNumbers must keep one order.
const char* const kPrefixes[] = {"Bio", "End", "Imm"};
} // namespace frmprintpriorities
// The numbers LoadTestDefinitions takes, by option index: option 1 passes 2, which is turned back
// into index 1 there.
const int kDepartmentNumbers[] = {0, 2, 3};
} // namespace

frmPrintPriorities::frmPrintPriorities(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane --- Print Priorities"));
    auto* department = new QGroupBox(QStringLiteral("Department"), this);
    auto* dl = new QHBoxLayout(department);
    const char* captions[] = {"Biochemistry", "Endrocrinology", "Immunology"};
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(QLatin1String(captions[i]), department);
        o->setObjectName(QStringLiteral("optDepartment_%1").arg(i));
        optDepartment[size_t(i)] = o;
        dl->addWidget(o);
        // clicked comes from the user only. The setChecked calls in this class do not raise it, so
        // ticking an option from code loads nothing.
        connect(o, &QRadioButton::clicked, this, [this, i] { departmentChosen(i); });
    }
    optDepartment[0]->setChecked(true);

    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setSelectionMode(GridSelection::ByRow);
    txtPrintPriority = new QLineEdit(this);
    txtPrintPriority->setObjectName(QStringLiteral("txtPrintPriority"));
    // Lets digits or an empty box through, so no sign or letter can be typed. The range is checked
    // later, in cmdUpdate_Click.
    txtPrintPriority->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), txtPrintPriority));
    cmdUpdate = namedButton(this, "cmdUpdate", QStringLiteral("&Update"));
    cmdMoveUp = namedButton(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = namedButton(this, "cmdMoveDown", QStringLiteral("Move Down"));
    cmdSave = namedButton(this, "cmdSave", QStringLiteral("Save"));
    cmdExit = namedButton(this, "cmdExit", QStringLiteral("Exit"));
    cmdSave->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Print Priority"), this));
    side->addWidget(txtPrintPriority);
    for (QPushButton* b : {cmdUpdate, cmdMoveUp, cmdMoveDown, cmdSave})
        side->addWidget(b);
    side->addStretch(1);
    side->addWidget(cmdExit);
    auto* body = new QHBoxLayout;
    body->addWidget(g, 1);
    body->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addWidget(department);
    main->addLayout(body, 1);
    setCancelButton(cmdExit);
    resize(820, 560);

    // The signal also comes while RenumberRows rebuilds the grid, which is why enterRow looks at
    // m_painting, and it is connected before m_position exists, which is why enterRow tests that
    // pointer.
    connect(g, &FlexGrid::rowColChanged, this, &frmPrintPriorities::enterRow);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmPrintPriorities::cmdUpdate_Click);
    connect(cmdMoveUp, &QPushButton::clicked, this, [this] { cmdMove_Click(-1); });
    connect(cmdMoveDown, &QPushButton::clicked, this, [this] { cmdMove_Click(1); });
    connect(cmdSave, &QPushButton::clicked, this, &frmPrintPriorities::SavePriorities);
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });

    // A position typed and not applied by Update, and the order on show
    // against the order read (moves and moves back are no change).
    m_position = new EditRecord(this, QStringLiteral("The print priority typed"));
    m_position->watch(txtPrintPriority, BoxRule::integer(), QStringLiteral("Print Priority"));
    m_position->loadAbsent();
    leaveGuard().watch(m_position);
    leaveGuard().watch(
        QStringLiteral("The print order"), [this] { return orderChanged(); },
        [this] {
            // Dropping the moves puts the order read back and repaints. The lists are then equal,
            // so showPending hides Save.
            m_rows = m_listed;
            RenumberRows(m_rows.isEmpty() ? 0 : 1);
            showPending();
        });
    leaveGuard().setDropQuestion(QStringLiteral("Changes are not saved. Are you sure you wish to exit without saving"));
}

// Compares position by position: A, B, C moved to B, A, C already differs at i = 0. The stored
// priority is compared too, so swapping two lines alike in all else still counts as a change.
bool frmPrintPriorities::orderChanged() const
{
    // Tested first, so that m_listed[i] below stays in range.
    if (m_rows.size() != m_listed.size())
        return true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const PriorityRow& a = m_rows[i];
        const PriorityRow& b = m_listed[i];
        if (a.code != b.code || a.analyser != b.analyser || a.longName != b.longName || a.shortName != b.shortName
            || a.printPriority != b.printPriority)
            return true;
    }
    return false;
}

// Save is shown while the order differs from the one read.
void frmPrintPriorities::showPending() { cmdSave->setVisible(orderChanged()); }

void frmPrintPriorities::Form_Activate()
{
    // Only the first activation reads the list. Reading on a later one would overwrite m_rows and
    // the moves not yet saved.
    if (m_loaded)
        return;
    m_loaded = true;
    LoadTestDefinitions(0);
}

QString frmPrintPriorities::prefix() const
{
    // The department whose order is on show, whatever option is ticked.
    return QLatin1String(frmprintpriorities::kPrefixes[m_shown]);
}

// When the click arrives the new option is already ticked, while m_shown still names the
// department in the grid. Clicking the department already on show returns early, so its moves are
// kept.
void frmPrintPriorities::departmentChosen(int index)
{
    if (index == m_shown)
        return;
    // Moves not yet saved belong to the department on show: they are never
    // dropped unasked, nor saved as another department's order.
    if ((orderChanged() || m_position->changed())
        && iMsg(QStringLiteral("Changes are not saved. Are you sure you wish to change the department without saving"),
                vbYesNo) != vbYes) {
        // The tick goes back to the department whose rows are still in the grid. m_shown has not
        // changed, so prefix() stays right for a later save.
        optDepartment[size_t(m_shown)]->setChecked(true);
        return;
    }
    LoadTestDefinitions(kDepartmentNumbers[index]);
}

// Takes the department number, not the option index: 2 gives index 1 (End), 3 gives index 2 (Imm)
// and any other number gives 0 (Bio).
void frmPrintPriorities::LoadTestDefinitions(int department)
{
    const int i = department == 2 ? 1 : department == 3 ? 2 : 0;
    m_shown = i;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    trap(frmprintpriorities::kModule, QStringLiteral("LoadTestDefinitions"), [&] {
        // Cleared before the read, so that a read that does not complete cannot leave the previous
        // department's rows under the new prefix.
        m_rows.clear();
        m_rows = LoadPriorityRows(QLatin1String(frmprintpriorities::kPrefixes[i]));
    });
    m_listed = m_rows;
    QApplication::restoreOverrideCursor();
    RenumberRows(m_rows.isEmpty() ? 0 : 1);
    showPending();
}

// What the user moved is known only from m_rows against the old m_listed, so the merge has to run
// before m_listed takes the stored order. Afterwards Save stays visible as long as the merged
// order differs from the stored one.
void frmPrintPriorities::readAgainKeepingMoves()
{
    QList<PriorityRow> storedNow;
    trap(frmprintpriorities::kModule, QStringLiteral("LoadTestDefinitions"), [&] { storedNow = LoadPriorityRows(prefix()); });
    m_rows = MovesOverStoredOrder(m_listed, m_rows, storedNow);
    m_listed = storedNow;
    RenumberRows(m_rows.isEmpty() ? 0 : 1);
    showPending();
}

// The rows as held, numbered 1 to N, and the current row put back.
void frmPrintPriorities::RenumberRows(int current)
{
    // Emptying and refilling the grid changes its current row. While this flag is set enterRow
    // ignores that, so the box and buttons are set once, at the end.
    m_painting = true;
    g->setRows(1);
    g->setCols(6);
    g->setFixedCols(1);
    g->setFormatString(QStringLiteral("<PP|<Code|<Long Name|<Short Name|<Print Priority|<Analyser"));
    // The stored priority is given width 0. The PP column shows the place in the list instead: a
    // first line stored with priority 7 reads 1.
    const int widths[] = {400, 1000, 2300, 1300, 0, 1300};
    for (int c = 0; c < 6; ++c)
        g->setColWidth(c, widths[c]);
    for (int r = 0; r < m_rows.size(); ++r) {
        const PriorityRow& p = m_rows[r];
        g->addItem(QStringList{QString::number(r + 1), p.code, p.longName, p.shortName, QString::number(p.printPriority), p.analyser});
    }
    WidenCutColumns(g);
    m_painting = false;
    // An empty list passes 0 and selects nothing. Otherwise the selection runs from column 1 to
    // column 5 of the row.
    if (current >= 1 && current < g->rows()) {
        g->setRow(current);
        g->setCol(1);
        g->setColSel(5);
    }
    // Called directly as well, because the row may not have changed, or there may be none, and
    // then no signal would set the box and buttons.
    enterRow();
}

void frmPrintPriorities::enterRow()
{
    if (m_painting)
        return;
    const int r = g->row();
    const bool data = r >= 1 && r < g->rows();
    txtPrintPriority->setText(data ? QString::number(r) : QString());
    txtPrintPriority->setEnabled(data);
    // With three tests the grid has 4 rows: row 1 cannot move up, row 3 cannot move down, and row
    // 2 can do both.
    cmdMoveUp->setEnabled(data && r > 1);
    cmdMoveDown->setEnabled(data && r < g->rows() - 1);
    // The row's own place is no typing.
    if (m_position)
        m_position->takeState();
}

void frmPrintPriorities::cmdUpdate_Click()
{
    const int current = g->row();
    if (current < 1 || current >= g->rows())
        return;
    const QString typed = txtPrintPriority->text().trimmed();
    bool number = false;
    // Typing the row's own number is no move. The flag is needed because toInt gives 0 for text
    // that is no number; such text goes on to the refusal check.
    if (typed.toInt(&number) == current && number)
        return;
    if (const auto refusal = PriorityPositionRefusal(typed, int(m_rows.size()))) {
        iMsg(*refusal);
        txtPrintPriority->setFocus();
        return;
    }
    const int target = typed.toInt();
    // Moves one line and shifts those between: row 5 sent to 2 takes index 4 to index 1, and the
    // old rows 2 to 4 become 3 to 5.
    m_rows.move(current - 1, target - 1);
    RenumberRows(target);
    showPending();
}

// The step is -1 for up and 1 for down; a target on the heading or past the last row does nothing.
// The moved line is selected again, so repeated clicks carry the same test along.
void frmPrintPriorities::cmdMove_Click(int step)
{
    const int current = g->row();
    const int target = current + step;
    if (current < 1 || current >= g->rows() || target < 1 || target >= g->rows())
        return;
    m_rows.move(current - 1, target - 1);
    RenumberRows(target);
    showPending();
}

// Hands the whole list to the function of the same name in qv; without the qv:: prefix the call
// would find this method. The position in m_rows is the new priority, and each printPriority still
// holds the one read.
void frmPrintPriorities::SavePriorities()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only the lines whose number changed are written, each over the
    // priority listed. An order changed elsewhere meanwhile is read again
    // with the user's moves kept on top, so that a second Save writes them
    // knowingly.
    const bool saved = SaveOrTell(
        frmprintpriorities::kModule, QStringLiteral("SavePriorities"), QStringLiteral("print order"), {},
        [&] { qv::SavePriorities(prefix(), m_rows); }, [this] { readAgainKeepingMoves(); });
    QApplication::restoreOverrideCursor();
    if (!saved)
        return;
    // The store now holds 1 to N, so the held rows take the same numbers: 5, 9, 12 become 1, 2, 3.
    // This must come before m_listed is copied, or the next save would start from priorities no
    // longer stored.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i].printPriority = int(i + 1);
    m_listed = m_rows;
    RenumberRows(g->row());
    showPending();
    iMsg(QStringLiteral("Print priorities saved sucessfully"));
}

} // namespace qv

#include "moc_frmPrintPriorities.cpp"
