/*
 * Three screens maintain external tests, the addresses they are sent to, and the panels they are
 * grouped in. The test list collects cell edits and the row order on its grid until they are
 * saved, while tests added or removed there, addresses and panel members are stored at once. The
 * test and address screens keep what was read beside what is shown, so that a write can be checked
 * against the stored state and a refusal can refresh the view without losing the user's typing.
 * The caller runs Form_Load before showing a screen, because the constructors build the controls
 * without reading data. Department selects what the test list and the panels show, so it has to be
 * set before they are filled.
 */
#include "orders/screens/ExternalScreens.h"
#include "orders/screens/OrderControls.h"
#include "orders/screens/PanelScreens.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QHash>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

namespace {

const QString kExtTests = QStringLiteral("frmExtTests");
const QString kAddress = QStringLiteral("frmAddress");
const QString kExtPanels = QStringLiteral("frmExtPanels");

// The order is that of the grid's heading string and of the rows built in FillG and showChange.
// ColSampleType is last, which lets cmdPrint_Click leave it out by printing seven columns.
enum ExtCol { ColCode, ColName, ColRange, ColUnits, ColSendTo, ColComment, ColInUse, ColSampleType };

QLineEdit* box(const QString& name)
{
    return named(new QLineEdit, name);
}

// Prints a grid as a fixed-pitch list: an empty line, then every row, heading
// included, its first `columns` columns each at a print column of its own, as
// wide as its longest text and two more. A list wider than a portrait page is
// printed across the page; one wider than that gives the page's lack from its
// widest columns of free text (`freeText`: an address, a comment), whose
// texts are cut to them, so every row stays one line; a code, a test's name,
// a range, units or a number is never cut.
void printGrid(FlexGrid* g, int columns, const QList<int>& freeText)
{
    // A caller may ask for more columns than the grid has; the surplus is dropped.
    columns = qMin(columns, g->cols());
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        // Row 0 is measured too, so a heading longer than its data sets the width. A longest text
        // of 10 characters gives a width of 12.
        qsizetype widest = 0;
        for (int r = 0; r < g->rows(); ++r)
            widest = qMax(widest, g->textMatrix(r, c).trimmed().size());
        widths << int(widest) + 2;
    }
    // Computed from the widths as they stand at the time of the call, since the loop below narrows
    // them. Widths of 12 and 30 give 40, not 42.
    const auto across = [&] {
        int sum = 0;
        for (int w : widths)
            sum += w;
        return sum - 2; // the last column's two blanks print nothing
    };
    LinePrinter& p = Printer().newDocument();
    // Font and size are set before columnWidth is asked for, because the width of a character
    // depends on them. The equal widths of this font are what make counting characters a valid
    // measure.
    p.setFontName(QStringLiteral("Courier New"));
    p.setFontSize(12);
    if (across() * p.columnWidth() > p.scaleWidth())
        p.setOrientation(LinePrinter::Landscape);
    // Taken after the page may have been turned, since scaleWidth has to be that of the page
    // actually printed on.
    const int room = int(p.scaleWidth() / p.columnWidth());
    // Takes one character at a time from whichever free-text column is widest at that moment,
    // which evens them out. Widths of 30 and 20 with 14 too many: the first falls to 20 after ten
    // steps, then both fall in turn to 18.
    while (across() > room) {
        int widest = -1;
        for (int c : freeText)
            if (c < columns && (widest < 0 || widths[c] > widths[widest]))
                widest = c;
        // No free-text column may go below 8. When all are that narrow, or none is printed, the
        // loop ends with the list still wider than the page.
        if (widest < 0 || widths[widest] <= 8)
            break;
        --widths[widest];
    }
    // Print columns count from 1: widths of 12, 30 and 9 give tabs at 1, 13 and 43.
    QList<int> tabs;
    int at = 1;
    for (int w : widths) {
        tabs << at;
        at += w;
    }
    // A failure while printing discards the unfinished document and is thrown on, so the caller's
    // trap still hears of it.
    try {
        p.printLine();
        QList<QStringList> rows;
        for (int r = 0; r < g->rows(); ++r) {
            QStringList texts;
            for (int c = 0; c < columns; ++c) {
                // A free-text column narrowed to 8 shows at most 7 characters. The last printed
                // column is not cut, as no column follows it.
                const QString t = g->textMatrix(r, c).trimmed();
                // Free text is cut a blank before the next column.
                texts << (freeText.contains(c) && c + 1 < columns ? t.left(widths[c] - 1) : t);
            }
            rows << texts;
        }
        p.printTable(tabs, rows);
        p.endDoc();
    } catch (...) {
        p.killDoc();
        throw;
    }
}

// The question after a blank answer ("Blank Units?"): true to go on with it.
bool blankAccepted(const QString& answer, const QString& question)
{
    // The question is put only for a blank answer; any other text passes without one.
    return !answer.trimmed().isEmpty() || iMsg(question, vbYesNo + vbQuestion) == vbYes;
}

} // namespace

// ---------------------------------------------------------------- frmExtTests

frmExtTests::frmExtTests(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - External Test List"));
    cmbDepartment = named(new QComboBox, QStringLiteral("cmbDepartment"));
    txtTestName = box(QStringLiteral("txtTestName"));
    txtCode = box(QStringLiteral("txtCode"));
    txtNormalRange = box(QStringLiteral("txtNormalRange"));
    txtUnits = box(QStringLiteral("txtUnits"));
    cmbSendTo = named(new QComboBox, QStringLiteral("cmbSendTo"));
    txtComment = box(QStringLiteral("txtComment"));
    txtSampleType = box(QStringLiteral("txtSampleType"));
    cmdAddToList = button(QStringLiteral("cmdAddToList"), QStringLiteral("Add to &List"));
    g = named(new FlexGrid, QStringLiteral("g"));
    // Must equal the number of entries in ExtCol.
    g->setCols(8);
    g->setFormatString(QStringLiteral("<Code      |<Test Name                     |<Normal Range    |<Units     "
                                      "|<Address Send To        |<Comment                  |^InUse |<SampleType  "));
    lblABC = named(new QLabel, QStringLiteral("lblABC"));
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save Changes"));
    cmdDelete = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdAddToAddress = button(QStringLiteral("cmdAddToAddress"), QStringLiteral("&Add Address"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    cmdExcel = button(QStringLiteral("cmdExcel"), QStringLiteral("Export to Excel"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    // Save is shown by editCell once a cell is edited and hidden again after a save or a change of
    // department.
    cmdSave->hide();
    cmdDelete->hide();

    auto* add = new QGroupBox(QStringLiteral("Add Test"));
    auto* form = new QGridLayout(add);
    // The position in this list is the field's column in the form; the Add button takes the column
    // after the last.
    const QList<QPair<QString, QWidget*>> fields{{QStringLiteral("Test Name"), txtTestName},
                                                 {QStringLiteral("Code"), txtCode},
                                                 {QStringLiteral("Normal Range"), txtNormalRange},
                                                 {QStringLiteral("Units"), txtUnits},
                                                 {QStringLiteral("Send To"), cmbSendTo},
                                                 {QStringLiteral("Comment"), txtComment},
                                                 {QStringLiteral("Sample Type"), txtSampleType}};
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first), 0, i);
        form->addWidget(fields[i].second, 1, i);
    }
    form->addWidget(cmdAddToList, 1, int(fields.size()));

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Department")));
    top->addWidget(cmbDepartment);
    top->addStretch();
    top->addWidget(lblABC);
    v->addLayout(top);
    v->addWidget(add);
    v->addWidget(g, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdDelete, cmdAddToAddress, cmdPrint, cmdExcel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);

    // activated is sent for a choice made by the user and not for changes made in code, so
    // PopulateDepartments can fill the box without starting cmbDepartment_Click.
    connect(cmbDepartment, qOverload<int>(&QComboBox::activated), this, [this] { cmbDepartment_Click(); });
    connect(cmdAddToList, &QPushButton::clicked, this, [this] { cmdAddToList_Click(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    connect(g, &FlexGrid::scrolled, this, [this] { g_Scroll(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdAddToAddress, &QPushButton::clicked, this, [this] { cmdAddToAddress_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A test typed in the add boxes (or a removed one put back there to be
    // added again) and the grid's edits are asked about on every road off
    // the department: another department, Exit, Escape and the close box.
    m_add = new EditRecord(this, QStringLiteral("The test to add"));
    m_add->watch(txtTestName, BoxRule::text(), QStringLiteral("Test Name"));
    m_add->watch(txtCode, BoxRule::text(), QStringLiteral("Code"));
    m_add->watch(txtNormalRange, BoxRule::text(), QStringLiteral("Normal Range"));
    m_add->watch(txtUnits, BoxRule::text(), QStringLiteral("Units"));
    m_add->watch(cmbSendTo, BoxRule::text(), QStringLiteral("Send To"));
    m_add->watch(txtComment, BoxRule::text(), QStringLiteral("Comment"));
    m_add->watch(txtSampleType, BoxRule::text(), QStringLiteral("Sample Type"));
    // Taken after all boxes are watched: their empty state is what later typing is compared with.
    m_add->takeState();
    // These names are used to read the stored row in keepAsRead and to find a grid cell in
    // cellState and refreshDefinitions. A column added here needs an entry in both of those tables
    // as well.
    m_rows.setColumns({{QStringLiteral("NormalRange"), BoxRule::text()},
                       {QStringLiteral("Units"), BoxRule::text()},
                       {QStringLiteral("SendTo"), BoxRule::text()},
                       {QStringLiteral("Comment"), BoxRule::text()},
                       {QStringLiteral("InUse"), BoxRule::flag()},
                       {QStringLiteral("SampleType"), BoxRule::text()}});
    leaveGuard().watch(m_add);
    // Giving the edits up means filling the grid again from the store, which also brings back the
    // stored order.
    leaveGuard().watch(QStringLiteral("The definitions"), [this] { return definitionsChanged(); }, [this] { FillG(); });
    leaveGuard().setSave([this] { return saveAll(); });
}

// Lists the codes from top to bottom, leaving out rows that have neither name nor code. The
// sequence matters: it is compared with m_orderRead to notice that rows were moved.
QStringList frmExtTests::codesShown() const
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        if (!g->textMatrix(r, ColName).trimmed().isEmpty() || !g->textMatrix(r, ColCode).trimmed().isEmpty())
            out << g->textMatrix(r, ColCode);
    return out;
}

// Gives a cell in the form m_rows compares, with Yes and No turned into 1 and 0 for InUse. The row
// is searched by code because sorting moves it. A code no longer on the grid answers with its
// loaded value, so it counts as unedited.
QString frmExtTests::cellState(const QString& code, const QString& column) const
{
    static const QHash<QString, int> cols{{QStringLiteral("NormalRange"), ColRange}, {QStringLiteral("Units"), ColUnits},
                                          {QStringLiteral("SendTo"), ColSendTo},     {QStringLiteral("Comment"), ColComment},
                                          {QStringLiteral("InUse"), ColInUse},       {QStringLiteral("SampleType"), ColSampleType}};
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, ColCode) == code) {
            const QString cell = g->textMatrix(r, cols.value(column));
            if (column == QLatin1String("InUse"))
                return cell == QLatin1String("Yes") ? QStringLiteral("1") : QStringLiteral("0");
            return cell;
        }
    return m_rows.shownAtLoad(code, column);
}

// The grid differs from what was read when the codes stand in another order or any watched cell
// has another value. Sorting by a heading is therefore a change too, since the order is part of
// what gets saved.
bool frmExtTests::definitionsChanged() const
{
    if (codesShown() != m_orderRead)
        return true;
    for (const QString& code : m_rows.keys())
        if (m_rows.changed(code, [&](const QString& col) { return cellState(code, col); }))
            return true;
    return false;
}

void frmExtTests::keepAsRead(const orders::ExtDefinition& d)
{
    // Column names are put in lower case as keys, so "NormalRange" is kept under "normalrange",
    // the same form as the name added below.
    QHash<QString, QVariant> loaded;
    for (const auto& [column, rule] : m_rows.columns())
        loaded.insert(column.toLower(), d.stored[column].value());
    // The name a removal asks about: a test renamed meanwhile is not taken off under it.
    loaded.insert(QStringLiteral("analytename"), d.stored[QStringLiteral("AnalyteName")].value());
    // The row is known on screen by its code, but writes find it by the stored QlnCode and the
    // department. The stored text is used for that key, not the text shown in the grid.
    m_rows.add(d.code, {{QStringLiteral("QlnCode"), d.stored[QStringLiteral("QlnCode")].value()},
                        {QStringLiteral("Department"), Department}},
               loaded);
}

// Writes the edited cells and, if rows moved, the new order. Returns true when nothing was left to
// save or the save succeeded, which the leave guard takes as permission to go on.
bool frmExtTests::saveDefinitions()
{
    if (!definitionsChanged())
        return true;
    QList<db::RowEdit> edits;
    // Edits are first gathered for the whole grid. A value that is refused ends the method here,
    // before anything has been written, so no part of the edits is stored without the rest.
    for (const QString& code : m_rows.keys()) {
        const auto now = [&](const QString& col) { return cellState(code, col); };
        if (!m_rows.changed(code, now))
            continue;
        if (const QString why = m_rows.refusal(code, now); !why.isEmpty()) {
            iMsg(why, vbExclamation);
            return false;
        }
        edits << m_rows.edit(code, QStringLiteral("ExternalDefinitions"), now);
    }
    // The order is passed only if it differs from the one read; otherwise the list is empty. Codes
    // read as A, B, C and sorted to C, B, A are passed as C, B, A.
    const QStringList order = codesShown() != m_orderRead ? [&] {
        QStringList all;
        for (int r = 1; r < g->rows(); ++r)
            all << g->textMatrix(r, ColCode);
        return all;
    }() : QStringList();
    cmdSave->setText(QStringLiteral("Saving..."));
    const bool saved = SaveOrTell(kExtTests, QStringLiteral("cmdSave_Click"), QStringLiteral("definitions of ") + Department,
                                  QString(), [&] { orders::SaveExtDefinitionEdits(Department, edits, order); },
                                  [this] { refreshDefinitions(); });
    // The caption is put back before the result is looked at, so a refused save does not leave the
    // button at "Saving...".
    cmdSave->setText(QStringLiteral("&Save Changes"));
    if (!saved)
        return false;
    cmdSave->hide();
    // What is shown is now what is stored.
    FillG();
    return true;
}

void frmExtTests::refreshDefinitions()
{
    // After a refusal: the cells nobody edited show the stored values, the
    // edited ones keep the edit, and the stored rows become the rows read.
    static const QList<QPair<QString, int>> cols{{QStringLiteral("NormalRange"), ColRange}, {QStringLiteral("Units"), ColUnits},
                                                 {QStringLiteral("SendTo"), ColSendTo},     {QStringLiteral("Comment"), ColComment},
                                                 {QStringLiteral("InUse"), ColInUse},       {QStringLiteral("SampleType"), ColSampleType}};
    for (const orders::ExtDefinition& d : orders::ExtDefinitions(Department)) {
        if (!m_rows.has(d.code))
            continue;
        // Worked out before the loaded values are replaced, because an edit is a difference from
        // the old ones. Loaded g/L, typed mg/L, stored meanwhile g/dL: the cell keeps mg/L, and
        // the next save is checked against g/dL.
        const QStringList edited = m_rows.changedColumns(d.code, [&](const QString& col) { return cellState(d.code, col); });
        for (int r = 1; r < g->rows(); ++r)
            if (g->textMatrix(r, ColCode) == d.code)
                for (const auto& [column, col] : cols)
                    if (!edited.contains(column))
                        g->setTextMatrix(r, col,
                                         column == QLatin1String("InUse") ? (d.inUse ? QStringLiteral("Yes") : QStringLiteral("No"))
                                                                          : d.stored[column].toString());
        // The old loaded values have to go before the stored ones take their place under the same
        // code. Definitions this grid never listed were passed over above.
        m_rows.remove(d.code);
        keepAsRead(d);
    }
}

// Called by the leave guard to save everything. The typed test goes first, so that a refused one
// stops the leaving before the grid's edits are written.
bool frmExtTests::saveAll()
{
    if (m_add->changed()) {
        // It returns no result; success shows in the boxes, since takeState is called only after
        // the test was added.
        cmdAddToList_Click();
        if (m_add->changed())
            return false; // refused: the boxes keep the test
    }
    return saveDefinitions();
}

// The departments come first because they set Department, which FillG reads.
void frmExtTests::Form_Load()
{
    PopulateDepartments();
    FillAddress();
    FillG();
}

void frmExtTests::PopulateDepartments()
{
    trap(kExtTests, QStringLiteral("PopulateDepartments"), [&] {
        cmbDepartment->clear();
        const QStringList departments = orders::ExtDepartments();
        // With no departments stored, the box offers the Department already set, and that value
        // stays in force.
        if (departments.isEmpty()) {
            cmbDepartment->addItem(Department);
            return;
        }
        cmbDepartment->addItems(departments);
        cmbDepartment->setCurrentIndex(0);
        // Set by hand because filling the box in code does not start cmbDepartment_Click.
        Department = cmbDepartment->currentText();
    });
}

void frmExtTests::FillAddress()
{
    trap(kExtTests, QStringLiteral("FillAddress"), [&] {
        // The list refilled keeps the address chosen, and chooses none by
        // itself: a first address taken as chosen would be a test to add that
        // nobody typed.
        const QString chosen = cmbSendTo->currentIndex() >= 0 ? cmbSendTo->currentText() : QString();
        cmbSendTo->clear();
        cmbSendTo->addItems(orders::ExtAddressNames());
        // If the address chosen has been deleted meanwhile, findText gives -1 and the box ends up
        // with nothing chosen.
        cmbSendTo->setCurrentIndex(chosen.isEmpty() ? -1 : cmbSendTo->findText(chosen));
    });
}

// Replaces the grid and everything kept for comparison, so edits not yet saved are gone
// afterwards. Callers that must keep them use refreshDefinitions or showChange instead.
void frmExtTests::FillG()
{
    trap(kExtTests, QStringLiteral("FillG"), [&] {
        ClearFGrid(g);
        m_rows.clear();
        m_orderRead.clear();
        for (const orders::ExtDefinition& d : orders::ExtDefinitions(Department)) {
            keepAsRead(d);
            g->addItem(QStringList{d.code, d.name, d.normalRange, d.units, d.sendTo, d.comment,
                                   d.inUse ? QStringLiteral("Yes") : QStringLiteral("No"), d.sampleType});
        }
        FixG(g);
        // Taken from the finished grid by the same method that definitionsChanged uses, so the
        // list starts out as unchanged.
        m_orderRead = codesShown();
        g_Scroll();
    });
}

// Shows the initial letter of the first test in view. Row 0 is the heading, so a top row of 0 is
// raised to 1.
void frmExtTests::g_Scroll()
{
    const int top = std::max(g->topRow(), 1);
    if (g->rows() > 1 && top < g->rows())
        lblABC->setText(g->textMatrix(top, ColName).left(1).toUpper());
}

void frmExtTests::cmbDepartment_Click()
{
    // The grid's unsaved edits are this department's: another department's
    // list would drop them without a word.
    if (cmbDepartment->currentText() != Department && !leaveGuard().mayLeave()) {
        // The box already shows the new department when this runs; staying means putting the old
        // one back, or box and grid would show different departments.
        cmbDepartment->setCurrentIndex(cmbDepartment->findText(Department));
        return;
    }
    Department = cmbDepartment->currentText();
    cmdSave->hide();
    FillG();
}

// Brings the grid in line with a test just stored or just removed. A removedRow of 0 means none
// was removed, and a null added means none was added.
void frmExtTests::showChange(int removedRow, const orders::ExtDefinition* added)
{
    // Unsaved edits stay on the grid: the change is made to it in place
    // rather than by filling it again from the stored rows.
    if (!definitionsChanged() || (removedRow > 0 && g->rows() <= 2)) {
        // With no edits to keep, reading again is simplest. The same is done when rows() is 2, the
        // heading and one test, because removing that test empties the list.
        FillG();
        return;
    }
    if (removedRow > 0) {
        const QString code = g->textMatrix(removedRow, ColCode);
        // The code leaves both the kept rows and the kept order. Left in m_orderRead, it would
        // make codesShown differ and the removal look like an unsaved change of order.
        m_rows.remove(code);
        m_orderRead.removeOne(code);
        g->removeItem(removedRow);
    }
    if (added) {
        // Stored as added: read back, it is a row as read.
        for (const orders::ExtDefinition& d : orders::ExtDefinitions(Department))
            if (d.code.trimmed() == added->code.trimmed()) {
                // The values are taken from the store, not from the boxes, so later edits are
                // compared with what was really written.
                keepAsRead(d);
                // Added at the end, as the row is added at the end of the grid below; at another
                // place the order would count as changed.
                m_orderRead << added->code.trimmed();
            }
    }
    if (added)
        g->addItem(QStringList{added->code.trimmed(), added->name.trimmed(), added->normalRange.trimmed(),
                               added->units.trimmed(), added->sendTo.trimmed(), added->comment.trimmed(),
                               QStringLiteral("Yes"), added->sampleType.trimmed()});
}

// Leaves the state of m_add alone; cmdAddToList_Click calls takeState afterwards so that the empty
// boxes count as unchanged.
void frmExtTests::clearBoxes()
{
    for (QLineEdit* e : {txtTestName, txtCode, txtNormalRange, txtUnits, txtComment, txtSampleType})
        e->clear();
    cmbSendTo->setCurrentIndex(-1);
}

void frmExtTests::cmdAddToList_Click()
{
    trap(kExtTests, QStringLiteral("cmdAddToList_Click"), [&] {
        // Trimmed in the boxes themselves, so that after a refusal the user sees the name and code
        // that were tried.
        for (QLineEdit* e : {txtTestName, txtCode})
            e->setText(e->text().trimmed());
        orders::ExtDefinition d;
        d.name = txtTestName->text();
        d.code = txtCode->text();
        d.sendTo = cmbSendTo->currentText().trimmed();
        d.units = txtUnits->text();
        d.normalRange = txtNormalRange->text();
        d.comment = txtComment->text();
        d.sampleType = txtSampleType->text();
        // There are three outcomes: a failed write is told by writeOrTell, a refusal comes back as
        // text, and an empty text means the test was stored. In the first two the boxes keep their
        // contents, apart from a code already in use.
        QString refusal;
        if (!writeOrTell(kExtTests, QStringLiteral("cmdAddToList_Click"), cmdAddToList->text(),
                         [&] { refusal = orders::AddExtDefinition(d, Department); }))
            return;
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbOKOnly + vbCritical);
            // This depends on the opening words of the text from AddExtDefinition; wording changed
            // there would leave the used code in its box.
            if (refusal.startsWith(QLatin1String("Code already used")))
                txtCode->clear();
            return;
        }
        showChange(0, &d);
        clearBoxes();
        // The emptied boxes become the new base, which is how saveAll sees that the add succeeded.
        m_add->takeState();
    });
}

// Reads the row as shown, unsaved edits included, and leaves the stored values out. It serves to
// fill the boxes; the check before a removal uses the loaded values in m_rows.
orders::ExtDefinition frmExtTests::rowDefinition(int row) const
{
    orders::ExtDefinition d;
    d.code = g->textMatrix(row, ColCode);
    d.name = g->textMatrix(row, ColName);
    d.normalRange = g->textMatrix(row, ColRange);
    d.units = g->textMatrix(row, ColUnits);
    d.sendTo = g->textMatrix(row, ColSendTo);
    d.comment = g->textMatrix(row, ColComment);
    d.inUse = g->textMatrix(row, ColInUse) == QLatin1String("Yes");
    d.sampleType = g->textMatrix(row, ColSampleType);
    return d;
}

void frmExtTests::g_Click()
{
    trap(kExtTests, QStringLiteral("g_Click"), [&] {
        const int row = g->mouseRow();
        const int col = g->mouseCol();
        if (row == 0) {
            SortGridByHeading(g, m_descendingNext);
            return;
        }
        if (row < 1 || col < 0 || g->textMatrix(row, ColName).trimmed().isEmpty())
            return;
        // The code and name are not edited in place: a click on either offers to remove the test,
        // and removeTest then leaves it in the boxes to be corrected.
        if (col == ColCode || col == ColName)
            removeTest(row);
        else
            editCell(row, col);
    });
}

void frmExtTests::editCell(int row, int col)
{
    const QString name = g->textMatrix(row, ColName);
    QString answer;
    // Shows a modal list and returns the choice. Unlike the text prompts, it is not given the
    // cell's present value.
    auto pick = [&](const QStringList& options, const QString& prompt) {
        fvqxDBox pickList;
        pickList.setOptions(options);
        pickList.setPrompt(prompt);
        pickList.setListOrCombo(QStringLiteral("List"));
        pickList.showModal();
        return pickList.ReturnValue();
    };
    // Stays empty for InUse, which has just two values and so needs no question about a blank.
    QString blankQuestion;
    switch (col) {
    case ColRange:
        answer = iBOX(QStringLiteral("Enter Normal Range for ") + name, QStringLiteral("Quorvane"),
                      g->textMatrix(row, col));
        blankQuestion = QStringLiteral("Blank Normal Range?");
        break;
    case ColUnits:
        answer = pick(orders::ExtUnitTexts(), QStringLiteral("Select Units"));
        blankQuestion = QStringLiteral("Blank Units?");
        break;
    case ColSendTo:
        answer = pick(orders::ExtAddressCodes(), QStringLiteral("Select Address"));
        blankQuestion = QStringLiteral("Blank Address?");
        break;
    case ColComment:
        answer = iBOX(QStringLiteral("Enter Comment for ") + name, QStringLiteral("Quorvane"), g->textMatrix(row, col));
        blankQuestion = QStringLiteral("Blank Comment?");
        break;
    case ColInUse:
        answer = g->textMatrix(row, col) == QLatin1String("Yes") ? QStringLiteral("No") : QStringLiteral("Yes");
        break;
    case ColSampleType:
        answer = iBOX(QStringLiteral("Enter sample type for ") + name, QStringLiteral("Quorvane"),
                      g->textMatrix(row, col));
        blankQuestion = QStringLiteral("Blank sample type?");
        break;
    default:
        return;
    }
    // A blank answer replaces the cell only when the user confirms it; No leaves the old value in
    // place.
    if (!blankQuestion.isEmpty() && !blankAccepted(answer, blankQuestion))
        return;
    // Only the grid changes here. The edit is found later by comparing cellState with the loaded
    // value, so no list of edits has to be kept.
    g->setTextMatrix(row, col, answer.trimmed());
    cmdSave->show();
}

// Asks, checks whether the test may be removed, removes it from the store, and only then fills the
// boxes and takes the row off the grid. A step that fails ends the method with the row still
// listed.
void frmExtTests::removeTest(int row)
{
    // Copied before the removal, because a refusal there may redraw the grid, and the row number
    // could then stand for another test.
    const orders::ExtDefinition d = rowDefinition(row);
    if (iMsg(QStringLiteral("Remove ") + d.name + QStringLiteral(" from list?"), vbYesNo + vbQuestion) != vbYes)
        return;
    const QString refusal = orders::ExtRemovalRefusal(d.name, Department);
    if (!refusal.isEmpty()) {
        iMsg(refusal, vbOKOnly + vbCritical);
        return;
    }
    if (!removeAsShown(row, QStringLiteral("g_Click"), QStringLiteral("Remove from list")))
        return;
    // The removed definition stays in the boxes, to be corrected and added again.
    txtCode->setText(d.code.trimmed());
    txtTestName->setText(d.name.trimmed());
    txtNormalRange->setText(d.normalRange.trimmed());
    cmbSendTo->setCurrentIndex(cmbSendTo->findText(d.sendTo.trimmed()));
    // The test may name an address that the list does not offer. It is added to the box so that
    // the removed definition is shown whole.
    if (cmbSendTo->currentIndex() < 0 && !d.sendTo.trimmed().isEmpty()) {
        cmbSendTo->addItem(d.sendTo.trimmed());
        cmbSendTo->setCurrentIndex(cmbSendTo->count() - 1);
    }
    txtUnits->setText(d.units.trimmed());
    txtComment->setText(d.comment.trimmed());
    txtSampleType->setText(d.sampleType.trimmed());
    // takeState is not called for the filled boxes, so they count as a test still to be added and
    // leaving the screen asks about them.
    showChange(row, nullptr);
}

// Removes the row only if it is stored as it was loaded, whatever unsaved edits the grid shows.
// Returns false when nothing was removed, and callers must then leave the row and the boxes alone.
bool frmExtTests::removeAsShown(int row, const QString& procedure, const QString& caption)
{
    const QString code = g->textMatrix(row, ColCode);
    if (!m_rows.has(code))
        return false;
    // The name is not among the watched columns and has to be asked for separately; keepAsRead
    // stored it for this check.
    QStringList columns{QStringLiteral("AnalyteName")};
    for (const auto& [column, rule] : m_rows.columns())
        columns << column;
    // Key and values are fetched before the call, because the refresh after a refusal replaces the
    // rows held in m_rows.
    const db::Values key = m_rows.key(code);
    const db::Values loaded = m_rows.loadedValues(code, columns);
    // Changed or taken off at another workstation since the list was read:
    // told in one sentence, the list shown as stored (the unsaved edits on top).
    return changeOrTell(kExtTests, procedure, caption, QStringLiteral("definitions of ") + Department, QString(),
                        [&] { orders::RemoveExtDefinition(key, loaded); },
                        [this] { definitionsChanged() ? refreshDefinitions() : FillG(); });
}


void frmExtTests::cmdSave_Click()
{
    saveDefinitions();
}

void frmExtTests::cmdDelete_Click()
{
    trap(kExtTests, QStringLiteral("cmdDelete_Click"), [&] {
        const int row = g->row();
        if (row < 1 || g->textMatrix(row, ColName).trimmed().isEmpty())
            return;
        // A removal that fails is told, the row left on show as stored.
        if (!removeAsShown(row, QStringLiteral("cmdDelete_Click"), cmdDelete->text()))
            return;
        showChange(row, nullptr);
    });
}

void frmExtTests::cmdAddToAddress_Click()
{
    trap(kExtTests, QStringLiteral("cmdAddToAddress_Click"), [&] {
        auto& f = Screen::instance<frmAddress>();
        // instance hands out an existing screen, and the constructor reads nothing, so the list
        // has to be loaded before each showing.
        f.Form_Load();
        f.showModal();
        // The modal call returns when the address screen is closed, and by then addresses may have
        // been added or deleted.
        FillAddress();
    });
}

void frmExtTests::cmdPrint_Click()
{
    // Seven columns, so the sample type is not printed. The address and the comment are the ones
    // that may be cut to fit the page.
    trap(kExtTests, QStringLiteral("cmdPrint_Click"), [&] { printGrid(g, 7, {ColSendTo, ColComment}); });
}

void frmExtTests::cmdExcel_Click()
{
    trap(kExtTests, QStringLiteral("cmdExcel_Click"), [&] {
        // One row with a name or a code is enough, and the search stops there.
        bool any = false;
        for (int r = 1; r < g->rows() && !any; ++r)
            any = !g->textMatrix(r, ColName).trimmed().isEmpty() || !g->textMatrix(r, ColCode).trimmed().isEmpty();
        if (!any) {
            iMsg(QStringLiteral("Nothing to export"), vbOKOnly + vbInformation);
            return;
        }
        ExportGridToExcel(g, this, QStringLiteral("External Tests List\r"));
    });
}

// ---------------------------------------------------------------- frmAddress

frmAddress::frmAddress(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Add External Address"));
    grdAddr = named(new FlexGrid, QStringLiteral("grdAddr"));
    grdAddr->setCols(7);
    grdAddr->setFormatString(QStringLiteral("<Code    |<Send to                  |<Address (1)           "
                                            "|<Address (2)           |<Address (3)           |<Phone         |<FAX "
                                            "          "));
    txtCode = box(QStringLiteral("txtCode"));
    // Index 0 is the name and 1 to 3 are the address lines, matching grid columns 1 to 4.
    for (size_t i = 0; i < txtAddr.size(); ++i)
        txtAddr[i] = box(QStringLiteral("txtAddr_%1").arg(i));
    txtPhone = box(QStringLiteral("txtPhone"));
    txtFAX = box(QStringLiteral("txtFAX"));
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("&Add"));
    cmdDelete = button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    // Shown when an address is chosen from the list, and hidden as soon as the user types in a
    // box.
    cmdDelete->hide();

    auto* form = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> fields{
        {QStringLiteral("Code"), txtCode},           {QStringLiteral("Name"), txtAddr[0]},
        {QStringLiteral("Address (1)"), txtAddr[1]}, {QStringLiteral("Address (2)"), txtAddr[2]},
        {QStringLiteral("Address (3)"), txtAddr[3]}, {QStringLiteral("Phone"), txtPhone},
        {QStringLiteral("FAX"), txtFAX}};
    for (int i = 0; i < fields.size(); ++i) {
        form->addWidget(new QLabel(fields[i].first), i, 0);
        form->addWidget(fields[i].second, i, 1);
        // textEdited is sent for typing and not for setText, so grdAddr_Click can fill the boxes
        // without hiding Delete again.
        connect(fields[i].second, &QLineEdit::textEdited, this, [this] { cmdDelete->hide(); });
    }
    auto* v = new QVBoxLayout(this);
    v->addWidget(grdAddr, 1);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdPrint})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);

    connect(grdAddr, &FlexGrid::clicked, this, [this] { grdAddr_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // An address typed and not added is asked about on leaving: Exit,
    // Escape and the close box; Yes adds it as Add does.
    m_boxes = new EditRecord(this, QStringLiteral("The address typed"));
    for (int i = 0; i < fields.size(); ++i)
        m_boxes->watch(fields[i].second, BoxRule::text(), fields[i].first);
    // The empty boxes are the base for what counts as typed.
    m_boxes->takeState();
    leaveGuard().watch(m_boxes);
    leaveGuard().setSave([this] {
        cmdAdd_Click();
        // cmdAdd_Click gives no result; after a successful add clearBoxes has taken the new state,
        // so boxes still changed mean that the user must stay.
        return !m_boxes->changed();
    });
}

void frmAddress::Form_Load()
{
    FillG();
}

// Besides the grid it fills m_read, which keeps each address as stored under its code. A chosen
// address is checked against that copy when it is replaced or deleted.
void frmAddress::FillG()
{
    trap(kAddress, QStringLiteral("FillG"), [&] {
        ClearFGrid(grdAddr);
        m_read.clear();
        for (const orders::ExtAddressRow& a : orders::ExtAddresses()) {
            grdAddr->addItem(QStringList{a.code, a.addr0, a.addr1, a.addr2, a.addr3, a.phone, a.fax});
            m_read.insert(a.code, a.stored);
        }
        FixG(grdAddr);
    });
}

// Also forgets the chosen address, so that the next one typed is not taken for an edit of the
// last.
void frmAddress::clearBoxes()
{
    txtCode->clear();
    for (QLineEdit* e : txtAddr)
        e->clear();
    txtPhone->clear();
    txtFAX->clear();
    m_boxes->takeState();
    m_chosen = {};
}

void frmAddress::chooseAgain(const QString& code)
{
    // After a refusal: the list as stored, the address chosen as stored now
    // (a second Add or Delete acts knowingly), the boxes as typed.
    FillG();
    // If the address has been deleted meanwhile, value gives an empty row. Its count is 0, so
    // Delete is hidden and there is nothing to act on.
    m_chosen = m_read.value(code);
    cmdDelete->setVisible(m_chosen.count() > 0);
}

void frmAddress::grdAddr_Click()
{
    trap(kAddress, QStringLiteral("grdAddr_Click"), [&] {
        int row = grdAddr->mouseRow();
        if (row == 0) {
            SortGridByHeading(grdAddr, m_descendingNext);
            return;
        }
        if (row < 1)
            return;
        // The row's address replaces what the boxes hold: typing not yet
        // added is asked about first (Yes adds it and lists the addresses again).
        const QString code = grdAddr->textMatrix(row, 0);
        // Staying keeps the typed text. Going on may have run cmdAdd_Click, which fills the grid
        // again and can move rows.
        if (m_boxes->changed() && !leaveGuard().mayLeave())
            return;
        // The row number was taken before the list could change, so the code decides. If the
        // clicked address has moved from row 3 to row 4, the search finds it at 4; if it is gone,
        // the click ends without filling the boxes.
        if (grdAddr->textMatrix(row, 0) != code) {
            row = -1;
            for (int r = 1; r < grdAddr->rows() && row < 0; ++r)
                if (grdAddr->textMatrix(r, 0) == code)
                    row = r;
            if (row < 0)
                return;
        }
        txtCode->setText(grdAddr->textMatrix(row, 0));
        // Grid column 0 is the code, so box i takes column i + 1.
        for (int i = 0; i < 4; ++i)
            txtAddr[size_t(i)]->setText(grdAddr->textMatrix(row, i + 1));
        txtPhone->setText(grdAddr->textMatrix(row, 5));
        txtFAX->setText(grdAddr->textMatrix(row, 6));
        // The filled boxes become the base, so an address that is merely looked at does not count
        // as typed.
        m_boxes->takeState();
        // The stored row is kept, not the boxes' text, as the state that a later save or delete is
        // checked against.
        m_chosen = m_read.value(code);
        cmdDelete->show();
    });
}

// Serves for new addresses and for edits alike. The input is checked first, then an existing code
// has to be confirmed, then the address is written; until the write succeeds the boxes keep what
// was typed.
void frmAddress::cmdAdd_Click()
{
    trap(kAddress, QStringLiteral("cmdAdd_Click"), [&] {
        cmdDelete->hide();
        const orders::ExtAddressRow a{txtCode->text(),    txtAddr[0]->text(), txtAddr[1]->text(), txtAddr[2]->text(),
                                      txtAddr[3]->text(), txtPhone->text(),   txtFAX->text()};
        const QString refusal = orders::ExtAddressRefusal(a);
        if (!refusal.isEmpty()) {
            iMsg(refusal, vbOKOnly + vbCritical, QStringLiteral("Save Error"));
            return;
        }
        if (orders::ExtAddressExists(a.code) &&
            iMsg(QStringLiteral("This code already used. Edit this entry?"), vbYesNo + vbQuestion) != vbYes)
            return;
        // The address chosen from the list and edited is replaced only as
        // the list showed it. A failed save keeps the typed address in the boxes.
        const QString chosen = m_chosen.count() > 0 ? m_chosen[QStringLiteral("Code")].toString() : QString();
        // Case and outer blanks do not matter: "ab1 " chosen and "AB1" typed are the same address
        // and are checked against the row chosen. With "AB2" typed it is another address, and an
        // empty row is passed.
        const bool editsChosen = !chosen.isEmpty() && chosen.trimmed().compare(a.code.trimmed(), Qt::CaseInsensitive) == 0;
        if (!changeOrTell(kAddress, QStringLiteral("cmdAdd_Click"), cmdAdd->text(),
                          QStringLiteral("address ") + a.code.trimmed().toUpper(), QString(),
                          [&] { orders::SaveExtAddress(a, editsChosen ? m_chosen : db::Row()); },
                          [&] { chooseAgain(chosen); }))
            return;
        // Clearing also takes the state, so the leave guard finds nothing typed after a successful
        // add.
        clearBoxes();
        FillG();
    });
}

void frmAddress::cmdDelete_Click()
{
    trap(kAddress, QStringLiteral("cmdDelete_Click"), [&] {
        // The address chosen from the list, as the list showed it: not a code
        // typed over it since.
        if (m_chosen.count() == 0)
            return;
        // Copied, because chooseAgain replaces m_chosen and still needs the code to find the
        // address.
        const QString chosen = m_chosen[QStringLiteral("Code")].toString();
        if (!changeOrTell(kAddress, QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                          QStringLiteral("address ") + chosen.trimmed(), QString(),
                          [&] { orders::DeleteExtAddress(m_chosen); }, [&] { chooseAgain(chosen); }))
            return;
        clearBoxes();
        FillG();
        cmdDelete->hide();
    });
}

void frmAddress::cmdPrint_Click()
{
    trap(kAddress, QStringLiteral("cmdPrint_Click"), [&] {
        // Printing ends the offer to delete; the address has to be chosen again to bring the
        // button back.
        cmdDelete->hide();
        // The address lines are free text; the code, phone and fax are not.
        printGrid(grdAddr, 7, {1, 2, 3, 4});
    });
}

// ---------------------------------------------------------------- frmExtPanels

void FillExtTestTree(QTreeWidget* tree, const QStringList& names)
{
    // Builds the groups first and then hangs each test under the group its key names. Letters and
    // digits always get a node, even with no test under them, so the tree looks alike for every
    // department.
    tree->clear();
    QHash<QString, QTreeWidgetItem*> nodes;
    auto addNode = [&](const QString& key, const QString& text) {
        auto* n = new QTreeWidgetItem(tree, {text});
        n->setData(0, Qt::UserRole, key);
        nodes.insert(key, n);
    };
    for (char c = 'A'; c <= 'Z'; ++c)
        addNode(QString(QLatin1Char(c)), QString(QLatin1Char(c)));
    // Digit groups have keys with a leading "#", so the node that shows 5 is found under "#5".
    for (char c = '0'; c <= '9'; ++c)
        addNode(QStringLiteral("#") + QLatin1Char(c), QString(QLatin1Char(c)));
    for (const QString& name : names) {
        const QString key = orders::ExtTreeKey(name);
        // A key outside the letters and digits gets a group of its own at the end, shown under the
        // key itself. This also ensures that the lookup below finds a node.
        if (!nodes.contains(key))
            addNode(key, key);
        new QTreeWidgetItem(nodes.value(key), {name.trimmed()});
    }
}

frmExtPanels::frmExtPanels(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - External Panels"));
    cmbDepartment = named(new QComboBox, QStringLiteral("cmbDepartment"));
    lblDepartment = named(new QLabel, QStringLiteral("lblDepartment"));
    tvTests = named(new QTreeWidget, QStringLiteral("tvTests"));
    tvPanels = named(new QTreeWidget, QStringLiteral("tvPanels"));
    tvTests->setHeaderHidden(true);
    tvPanels->setHeaderHidden(true);
    cmdAddNew = button(QStringLiteral("cmdAddNew"), QStringLiteral("&Add New Panel"));
    cmdAdd = button(QStringLiteral("cmdAdd"), QStringLiteral("Add to Panel"));
    cmdRemove = button(QStringLiteral("cmdRemove"), QStringLiteral("Remove from Panel"));
    cmdRemovePanel = button(QStringLiteral("cmdRemovePanel"), QStringLiteral("&Remove Panel"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("E&xit"));
    cmdRemovePanel->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Department")), 0, 0);
    grid->addWidget(cmbDepartment, 0, 1);
    grid->addWidget(lblDepartment, 0, 2);
    grid->addWidget(tvTests, 1, 0, 1, 2);
    grid->addWidget(tvPanels, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAddNew, cmdAdd, cmdRemove, cmdRemovePanel})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 1, 3);
    setCancelButton(cmdCancel);

    connect(cmbDepartment, qOverload<int>(&QComboBox::activated), this, [this] { cmbDepartment_Click(); });
    connect(tvPanels, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { tvPanels_NodeClick(n); });
    // Opening or closing a branch does not by itself make it current. The panel is made current
    // here, so that Add to Panel goes to the one the user just opened, and Remove Panel waits for
    // a click on the node.
    auto expandedOrCollapsed = [this](QTreeWidgetItem* n) {
        cmdRemovePanel->setEnabled(false);
        if (n && !n->parent())
            tvPanels->setCurrentItem(n);
    };
    connect(tvPanels, &QTreeWidget::itemExpanded, this, expandedOrCollapsed);
    connect(tvPanels, &QTreeWidget::itemCollapsed, this, expandedOrCollapsed);
    connect(cmdAddNew, &QPushButton::clicked, this, [this] { cmdAddNew_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdRemovePanel, &QPushButton::clicked, this, [this] { cmdRemovePanel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Panels carry a key and their tests do not, so an empty result means a test or no node at all.
QString frmExtPanels::nodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void frmExtPanels::Form_Load()
{
    trap(kExtPanels, QStringLiteral("Form_Load"), [&] {
        cmbDepartment->clear();
        cmbDepartment->addItems(orders::ExtPanelDepartments());
        // If Department is not in the list, findText gives -1 and the box shows no choice, while
        // the label still names the department in force.
        cmbDepartment->setCurrentIndex(cmbDepartment->findText(Department));
        lblDepartment->setText(Department);
    });
    // Outside the trap above, so both trees are filled even if the departments could not be read.
    FillTvTests();
    FilltvPanels();
}

// Members are stored as they are added, so there are no edits to ask about. A panel newly named
// and still without tests exists only in the tree and disappears here.
void frmExtPanels::cmbDepartment_Click()
{
    Department = cmbDepartment->currentText();
    lblDepartment->setText(Department);
    FillTvTests();
    FilltvPanels();
}

void frmExtPanels::FillTvTests()
{
    // Hidden while its many nodes are built. It is shown again outside the trap, so a failed read
    // cannot leave it hidden.
    tvTests->hide();
    trap(kExtPanels, QStringLiteral("FillTvTests"),
         [&] { FillExtTestTree(tvTests, orders::ExtPanelTestNames(Department)); });
    tvTests->show();
}

void frmExtPanels::FilltvPanels()
{
    tvPanels->clear();
    // The nodes are gone, so no panel is chosen any more and Remove Panel must wait for the next
    // click.
    cmdRemovePanel->setEnabled(false);
    trap(kExtPanels, QStringLiteral("FilltvPanels"), [&] {
        int n = 0;
        for (const orders::ExtPanel& p : orders::ExtPanelTree(Department)) {
            auto* top = new QTreeWidgetItem(tvPanels, {p.name});
            // Numbers the panels as key1, key2 and so on. nodeKey needs the key to be there; the
            // tests below get none.
            top->setData(0, Qt::UserRole, QStringLiteral("key%1").arg(++n));
            for (const QString& t : p.tests)
                new QTreeWidgetItem(top, {t});
        }
    });
}

// Remove Panel is on for a panel and off for a test, told apart by the key.
void frmExtPanels::tvPanels_NodeClick(QTreeWidgetItem* node)
{
    cmdRemovePanel->setEnabled(!nodeKey(node).isEmpty());
}

void frmExtPanels::cmdAddNew_Click()
{
    trap(kExtPanels, QStringLiteral("cmdAddNew_Click"), [&] {
        const QString name = iBOX(QStringLiteral("New Panel Name?")).trimmed();
        if (name.isEmpty()) {
            iMsg(QStringLiteral("Entry Error. Cannot add."), vbOKOnly + vbExclamation);
            return;
        }
        // The counter runs on for the life of the screen. Its "newkey" prefix keeps a new panel's
        // key apart from those of FilltvPanels, which start again at key1.
        ++m_newPanels;
        auto* top = new QTreeWidgetItem(tvPanels, {name});
        top->setData(0, Qt::UserRole, QStringLiteral("newkey%1").arg(m_newPanels));
        // Nothing is stored yet; making the panel current lets the next Add to Panel store its
        // first test.
        tvPanels->setCurrentItem(top);
    });
}

void frmExtPanels::cmdAdd_Click()
{
    trap(kExtPanels, QStringLiteral("cmdAdd_Click"), [&] {
        QTreeWidgetItem* test = tvTests->currentItem();
        QTreeWidgetItem* panel = tvPanels->currentItem();
        // The test must be a child node, not a letter or digit group, and the panel must be a top
        // node, not one of its tests.
        if (!test || !panel || !test->parent() || panel->parent())
            return;
        if (!writeOrTell(kExtPanels, QStringLiteral("cmdAdd_Click"), cmdAdd->text(),
                         [&] { orders::AddExtPanelTest(panel->text(0), test->text(0), Department); }))
            return;
        // The node is added by hand instead of filling the tree again, which would drop other new
        // panels that have no tests yet.
        new QTreeWidgetItem(panel, {test->text(0)});
        panel->setExpanded(true);
    });
}

// Explains a removal that matched nothing by naming the department the panel belongs to. When no
// owner is found, nothing is said.
void frmExtPanels::nothingRemoved(const QString& panel, const QString& test)
{
    const QString owner = orders::ExtPanelDepartmentOf(panel, test);
    if (!owner.isEmpty())
        iMsg(QStringLiteral("Nothing removed: the panel belongs to ") + owner, vbOKOnly + vbInformation);
}

void frmExtPanels::cmdRemove_Click()
{
    trap(kExtPanels, QStringLiteral("cmdRemove_Click"), [&] {
        QTreeWidgetItem* node = tvPanels->currentItem();
        // Unlike cmdAdd_Click, a wrong choice is raised as an error and goes to the surrounding
        // trap.
        if (!node || !node->parent())
            fail(QStringLiteral("The node chosen is not a test of a panel"));
        // Both names are copied, because FilltvPanels destroys the nodes they come from.
        const QString panel = node->parent()->text(0);
        const QString test = node->text(0);
        int removed = 0;
        if (!writeOrTell(kExtPanels, QStringLiteral("cmdRemove_Click"), cmdRemove->text(),
                         [&] { removed = orders::RemoveExtPanelTest(panel, test, Department); }))
            return;
        if (removed == 0)
            nothingRemoved(panel, test);
        // Filled again even when nothing was removed, so that the tree shows what is stored.
        FilltvPanels();
    });
}

void frmExtPanels::cmdRemovePanel_Click()
{
    trap(kExtPanels, QStringLiteral("cmdRemovePanel_Click"), [&] {
        QTreeWidgetItem* node = tvPanels->currentItem();
        if (!node || node->parent())
            return;
        const QString panel = node->text(0);
        // Stays 0 when no row matched the panel in this department, which is different from a
        // failed write; writeOrTell handles that one.
        int removed = 0;
        if (!writeOrTell(kExtPanels, QStringLiteral("cmdRemovePanel_Click"), cmdRemovePanel->text(),
                         [&] { removed = orders::RemoveExtPanel(panel, Department); }))
            return;
        if (removed == 0)
            nothingRemoved(panel, QString());
        FilltvPanels();
    });
}

} // namespace qv

#include "moc_ExternalScreens.cpp"
