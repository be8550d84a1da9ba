/*
 * Shows the negative result wordings of the site chosen in cmbSite and lets the user add, delete
 * and reorder them. FillG reads the site's list and sets four things together: m_read with the
 * stored rows, m_rows with the rows on show, m_loadedOrder with the names as read and m_site with
 * the site they belong to. Moves and heading sorts change m_rows alone, and orderChanged finds
 * them by comparing it with m_loadedOrder. Because an add, a delete or a change of site reads the
 * list again, each asks the leave guard first, which can save the order through saveOrder.
 */
#include "microbatch/screens/frmNegativeResults.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/LeaveGuard.h"
#include "microbatch/screens/BatchScreenKit.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modExportExcel.h"
#include "microbatch/Organisms.h"
#include "microbatch/MicroSites.h"
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace frmNegativeResultsFile {
const QString Module = QStringLiteral("frmNegativeResults");

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), QLatin1String(name));
}
} // namespace frmNegativeResultsFile

frmNegativeResults::frmNegativeResults(QWidget* parent) : Screen(parent)
{
    using frmNegativeResultsFile::button;
    setWindowTitle(QStringLiteral("Quorvane"));

    cmbSite = named(new QComboBox(this), QStringLiteral("cmbSite"));
    cmbSite->setMinimumWidth(220);
    g = named(new FlexGrid(this), QStringLiteral("g"));
    g->setFixedCols(0);
    g->setCols(2);
    g->setFormatString(QStringLiteral(
        "<Code   |Text                                                                                      "));
    g->setMinimumSize(640, 360);

    auto* fraAdd = named(new QGroupBox(QStringLiteral("Add New "), this), QStringLiteral("fraAdd"));
    txtCode = named(new QLineEdit(fraAdd), QStringLiteral("txtCode"));
    txtCode->setMaxLength(5);
    cmbText = named(new QComboBox(fraAdd), QStringLiteral("cmbText"));
    cmbText->setEditable(true);
    cmdAdd = button(fraAdd, "cmdAdd", QStringLiteral("Add"));
    auto* addRow = new QHBoxLayout(fraAdd);
    addRow->addWidget(new QLabel(QStringLiteral("Code"), fraAdd));
    addRow->addWidget(txtCode);
    addRow->addWidget(new QLabel(QStringLiteral("Text"), fraAdd));
    addRow->addWidget(cmbText, 1);
    addRow->addWidget(cmdAdd);

    cmdMoveUp = button(this, "cmdMoveUp", QStringLiteral("Move Up"));
    cmdMoveDown = button(this, "cmdMoveDown", QStringLiteral("Move Down"));
    cmdDelete = button(this, "cmdDelete", QStringLiteral("&Delete"));
    cmdSave = button(this, "cmdSave", QStringLiteral("Save"));
    cmdSave->setStyleSheet(QStringLiteral("background-color: yellow"));
    cmdXL = button(this, "cmdXL", QStringLiteral("Export to Excel"));
    bcancel = button(this, "bcancel", QStringLiteral("Exit"));
    lblExcelInfo = named(new QLabel(QStringLiteral("Exporting"), this), QStringLiteral("lblExcelInfo"));
    lblExcelInfo->setVisible(false);

    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(new QLabel(QStringLiteral("Site"), this));
    siteRow->addWidget(cmbSite);
    siteRow->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(cmdMoveUp);
    side->addWidget(cmdMoveDown);
    side->addWidget(cmdDelete);
    side->addStretch();
    side->addWidget(lblExcelInfo);
    side->addWidget(cmdXL);
    side->addWidget(cmdSave);
    side->addWidget(bcancel);
    auto* middle = new QHBoxLayout;
    middle->addWidget(g, 1);
    middle->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(siteRow);
    main->addLayout(middle, 1);
    main->addWidget(fraAdd);
    setCancelButton(bcancel);

    // Nothing is marked yet. g_Click shows the three buttons once a row is chosen.
    showMoveButtons(false);
    cmdSave->setVisible(false);

    new HeldRepeat(cmdMoveUp, [this] { FireUp(); });
    new HeldRepeat(cmdMoveDown, [this] { FireDown(); });
    cmbSite->installEventFilter(this);
    // Qt emits activated only for a choice made by the user, so putting the old site back with
    // setCurrentIndex below does not run this handler again.
    connect(cmbSite, qOverload<int>(&QComboBox::activated), this, [this] {
        // Another site's list replaces the order shown: asked about first.
        if (cmbSite->currentText() != m_site && !leaveGuard().mayLeave()) {
            // By now the combo already shows the new site, so m_site is what remembers the one
            // whose list is still in the grid. If no list has been shown for a site, findText
            // finds nothing and gives -1, which leaves the combo blank.
            cmbSite->setCurrentIndex(cmbSite->findText(m_site));
            return;
        }
        FillG();
    });
    // A new order not yet saved is asked about on every road off the list.
    leaveGuard().watch(
        QStringLiteral("The order of the negative results"), [this] { return orderChanged(); }, [this] { FillG(); },
        [this] { return saveOrder(); });
    leaveGuard().setQuestion(QStringLiteral("Save the new order of the negative results?"));
    connect(g, &FlexGrid::clicked, this, &frmNegativeResults::g_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmNegativeResults::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmNegativeResults::cmdDelete_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmNegativeResults::cmdSave_Click);
    connect(cmdXL, &QPushButton::clicked, this, [this] {
        trap(frmNegativeResultsFile::Module, QStringLiteral("cmdXL_Click"), [&] { ExportGridToExcel(g, this, {}); });
    });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });

    FillCombos();
}

bool frmNegativeResults::eventFilter(QObject* watched, QEvent* event)
{
    // The site is chosen from the list, never typed.
    if (watched == cmbSite && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Keys that produce text are swallowed here, letters as well as Enter and Backspace. Arrow
        // keys carry no text and still move through the list, Escape still reaches the screen's
        // cancel button and Tab still moves the focus.
        if (!static_cast<QKeyEvent*>(event)->text().isEmpty() && key != Qt::Key_Escape && key != Qt::Key_Tab)
            return true;
    }
    return Screen::eventFilter(watched, event);
}

// Without an unsaved order the list is read again on each activation, so additions and deletes
// made at other workstations show up when the user comes back to the window.
void frmNegativeResults::Form_Activate()
{
    // An order not yet saved survives another window taking the focus.
    if (m_rows.changed() || orderChanged())
        return;
    FillG();
}

void frmNegativeResults::FillCombos()
{
    trap(frmNegativeResultsFile::Module, QStringLiteral("FillCombos"), [&] {
        cmbSite->clear();
        cmbSite->addItems(MicroSiteTexts());
        // Qt selects the first entry when items are added to an empty combo. Setting -1 leaves the
        // site blank, so no site is shown as chosen before the user has picked one.
        cmbSite->setCurrentIndex(-1);
        cmbText->clear();
        cmbText->addItems(NegativeResultTexts());
        cmbText->setCurrentIndex(-1);
    });
}

// Reads the list for the site the combo shows now, not for m_site, and then records that site.
// When the leave guard calls this while the user is changing sites, it is already the new site's
// list that is read.
void frmNegativeResults::FillG()
{
    trap(frmNegativeResultsFile::Module, QStringLiteral("FillG"), [&] {
        QList<QStringList> rows;
        m_read = ReadNegativeResults(cmbSite->currentText());
        for (const ReadNegativeResult& n : m_read)
            rows.append({n.code.toString(), n.name.toString()});
        m_rows.load(rows);
        m_site = cmbSite->currentText();
        // Has to come after the load, because namesShown reads m_rows. Taken earlier, it would
        // hold the former list's order and the fresh one would look changed.
        m_loadedOrder = namesShown();
        showGrid();
        cmdDelete->setVisible(false);
    });
}

void frmNegativeResults::showGrid()
{
    QList<QStringList> rows;
    for (int i = 0; i < m_rows.count(); ++i)
        rows << m_rows.at(i);
    ShowListRows(g, rows, m_rows.marked());
    // The grid's current row follows the mark, one further down because of the heading: marked
    // index 2 is grid row 3.
    if (m_rows.marked() >= 0)
        g->setRow(m_rows.marked() + 1);
    cmdSave->setVisible(m_rows.changed());
}

void frmNegativeResults::showMoveButtons(bool on)
{
    cmdMoveUp->setVisible(on);
    cmdMoveDown->setVisible(on);
    cmdDelete->setVisible(on);
}

void frmNegativeResults::g_Click()
{
    trap(frmNegativeResultsFile::Module, QStringLiteral("g_Click"), [&] {
        const int r = g->mouseRow();
        if (r < 0)
            return;
        if (r == 0) {
            // The sort rearranges m_rows itself, so a sorted list whose names stand in another
            // order than was read counts as changed in orderChanged, just as a moved row does.
            m_rows.sortBy(std::max(0, g->mouseCol()));
            showGrid();
            return;
        }
        if (r - 1 >= m_rows.count())
            return;
        m_rows.mark(r - 1);
        showGrid();
        showMoveButtons(true);
    });
}

void frmNegativeResults::cmdAdd_Click()
{
    // The list is read again after an addition: a new order is asked about first.
    if (!leaveGuard().mayLeave())
        return;
    trap(frmNegativeResultsFile::Module, QStringLiteral("cmdAdd_Click"), [&] {
        // Codes are compared and stored in capitals without outer blanks, so " ng1" becomes "NG1".
        // Both boxes are set to the tidied values, which lets the user see what will be stored.
        const QString code = txtCode->text().trimmed().toUpper();
        const QString text = cmbText->currentText().trimmed();
        txtCode->setText(code);
        cmbText->setEditText(text);
        // A code the site already uses is replaced only when the user says so.
        for (int i = 0; i < m_rows.count(); ++i)
            if (!code.isEmpty() && !text.isEmpty() && m_rows.cell(i, 0).trimmed().toUpper() == code &&
                m_rows.cell(i, 1).trimmed() != text &&
                iMsg(QStringLiteral("%1 is the code of \"%2\". Replace it with \"%3\"?").arg(code, m_rows.cell(i, 1).trimmed(), text),
                     vbYesNo + vbQuestion) != vbYes)
                return;
        // When nothing was added the boxes keep their contents and the list is not read again.
        if (!AddNegativeResult(cmbSite->currentText(), code, text))
            return;
        txtCode->clear();
        cmbText->setEditText(QString());
        FillG();
        txtCode->setFocus();
    });
}

void frmNegativeResults::cmdDelete_Click()
{
    trap(frmNegativeResultsFile::Module, QStringLiteral("cmdDelete_Click"), [&] {
        const int i = m_rows.marked();
        // Without a marked row there is nothing to delete, so the button is hidden again.
        if (i < 0) {
            cmdDelete->setVisible(false);
            return;
        }
        // Stored at once: asked first (and a new order before it).
        if (!leaveGuard().mayLeave())
            return;
        // The leave guard has been passed by now, because a successful delete reloads the list and
        // would lose a pending order.
        if (iMsg(QStringLiteral("Delete \"%1\"?").arg(m_rows.cell(i, 1).trimmed()), vbYesNo + vbQuestion) != vbYes)
            return;
        // A failed delete stops here: the row, its mark and the buttons stay, so the user can try
        // again.
        if (!writeOrTell(frmNegativeResultsFile::Module, QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                         [&] { DeleteNegativeResult(cmbSite->currentText(), m_rows.cell(i, 0), m_rows.cell(i, 1)); }))
            return;
        cmdDelete->setVisible(false);
        FillG();
        showMoveButtons(false);
    });
}

void frmNegativeResults::FireUp()
{
    move(true);
}

void frmNegativeResults::FireDown()
{
    move(false);
}

void frmNegativeResults::move(bool up)
{
    trap(frmNegativeResultsFile::Module, up ? QStringLiteral("FireUp") : QStringLiteral("FireDown"), [&] {
        m_rows.setChanged(true);
        // Delete disappears once the user starts moving rows. Clicking a row brings it back
        // through showMoveButtons.
        cmdDelete->setVisible(false);
        const int i = m_rows.marked();
        if (i >= 0)
            up ? m_rows.moveUp(i) : m_rows.moveDown(i);
        showGrid();
    });
}

void frmNegativeResults::cmdSave_Click()
{
    saveOrder();
}

QStringList frmNegativeResults::namesShown() const
{
    QStringList names;
    for (const QStringList& row : m_rows.rows())
        names.append(row.value(1));
    return names;
}

// The names alone decide, compared place by place. With A, B, C read, C, A, B is a change, and
// moving C back down to the end makes it none again.
bool frmNegativeResults::orderChanged() const
{
    return namesShown() != m_loadedOrder;
}

// Used both by the Save button and by the leave guard. The guard depends on the result: true means
// the order is stored and the list may be left.
bool frmNegativeResults::saveOrder()
{
    // Only the wordings whose place changed are written, over their places as
    // read; a list changed at another workstation meanwhile refuses the
    // order in one sentence and keeps it on show, over the list as stored now.
    bool refused = false;
    const bool saved = trap(frmNegativeResultsFile::Module, QStringLiteral("cmdSave_Click"), [&] {
        try {
            SaveNegativeResultOrder(m_read, namesShown());
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            iMsg(ChangedElsewhereText(QStringLiteral("list of negative results"), QString(), e.columns()), vbExclamation);
            retakeOrder();
            return;
        }
        // Cleared as soon as the write is through and before the new read. FillG traps its own
        // errors, so if that read fails the written rows are at least not flagged as changed.
        m_rows.setChanged(false);
        FillG();
    });
    // A refusal is caught inside the trap and therefore ends normally, so saved alone would be
    // true for it. The flag tells the two apart.
    return saved && !refused;
}

void frmNegativeResults::retakeOrder()
{
    // The wordings as stored now, in the user's order, become the list read:
    // a second Save writes that order knowingly.
    const QStringList marked = m_rows.marked() >= 0 ? m_rows.at(m_rows.marked()) : QStringList();
    // Read for m_site and not for the combo, which may already show another site when the leave
    // guard started this save.
    const QList<ReadNegativeResult> now = ReadNegativeResults(m_site);
    QList<QStringList> rows;
    for (const ReadNegativeResult& n : RetakeNegativeResultOrder(m_read, m_rows.rows(), now))
        rows.append({n.code.toString(), n.name.toString()});
    // Replaced only after the merge above, which needs the rows as first read to compare with.
    // From here on a save is checked against the newer rows.
    m_read = now;
    m_loadedOrder.clear();
    for (const ReadNegativeResult& n : now)
        m_loadedOrder.append(n.name.toString());
    m_rows.load(rows);
    // indexOf gives -1 when the row is gone or when none was marked, and that clears the mark.
    m_rows.mark(int(rows.indexOf(marked)));
    // Works only once both m_rows and m_loadedOrder are renewed. If the stored order now equals
    // the user's, the flag becomes false and Save is hidden.
    m_rows.setChanged(orderChanged());
    showGrid();
    if (m_rows.marked() < 0)
        showMoveButtons(false); // the wording being moved is stored no more
}

} // namespace qv

#include "moc_frmNegativeResults.cpp"
