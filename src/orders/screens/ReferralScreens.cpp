/*
 * Builds four windows around tests sent to outside laboratories and fills them from functions in
 * the orders namespace. The ordering and batch windows keep edits in a FlexGrid until Save. They
 * measure those edits against what is known to be stored (m_ordered, m_stored and the EditRecord
 * baseline) for the leave guard, so a fill or a successful save has to renew that record along
 * with the grid. The outstanding list and the report window only read and display. The ordering
 * and report windows do their main loading at activation, after the caller has set the sample.
 */
#include "orders/screens/ReferralScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "db/Sql.h"
#include "frame/widgets/LeaveGuard.h"
#include "orders/screens/ExternalScreens.h"
#include "orders/screens/OrderControls.h"
#include "orders/screens/PanelScreens.h"
#include "frame/core/CellsState.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "results/ResultSupport.h"
#include "frame/core/Format.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

namespace {

const QString kAddToTests = QStringLiteral("frmAddToTests");
const QString kBatch = QStringLiteral("frmExternalBatch");
const QString kExtOut = QStringLiteral("frmExtOut");

// Text that sampleNumber() cannot read as a number becomes 0, so callers carry on with sample 0
// instead of stopping.
qint64 numberOf(const QString& text)
{
    return results::sampleNumber(text).value_or(0);
}

// The first column alone decides: a row with no text there counts as empty whatever its other
// cells hold, and gridNames() and PlaceOrder() pass over it.
bool isEmptyRow(FlexGrid* g, int row)
{
    return g->textMatrix(row, 0).trimmed().isEmpty();
}

} // namespace

// ---------------------------------------------------------------- frmAddToTests

frmAddToTests::frmAddToTests(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Add to External Tests Requested"));
    lblSampleID = named(new QLabel, QStringLiteral("lblSampleID"));
    cmbDepartment = named(new QComboBox, QStringLiteral("cmbDepartment"));
    tv = named(new QTreeWidget, QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    lpanels = named(new QListWidget, QStringLiteral("lpanels"));
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(4);
    g->setFormatString(QStringLiteral("<Analyte                     |<Sample Type     |<Destination            "
                                      "|<Department    "));
    lblComment = named(new QLabel, QStringLiteral("lblComment"));
    lblComment->setWordWrap(true);
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // Save stays disabled until addTest() puts a test on the grid; PlaceOrder() disables it again.
    cmdSave->setEnabled(false);

    auto* grid = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sample ID")));
    top->addWidget(lblSampleID);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Department")));
    top->addWidget(cmbDepartment);
    grid->addLayout(top, 0, 0, 1, 3);
    grid->addWidget(tv, 1, 0);
    grid->addWidget(lpanels, 1, 1);
    grid->addWidget(g, 1, 2);
    grid->addWidget(lblComment, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    setCancelButton(cmdCancel);

    // activated fires for a choice made by the user and not for setCurrentIndex(), so the index
    // changes made in PopulateDepartments() and cmbDepartment_Click() do not call the handler
    // again.
    connect(cmbDepartment, qOverload<int>(&QComboBox::activated), this, [this] { cmbDepartment_Click(); });
    connect(tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { tv_NodeClick(n); });
    connect(lpanels, &QListWidget::itemClicked, this, [this] { lpanels_Click(); });
    connect(g, &FlexGrid::mouseUp, this, [this] { g_MouseUp(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { PlaceOrder(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Tests picked and not ordered are asked about on every road that would
    // drop them: another department, Cancel, Escape and the close box. A pick
    // removed again is no change.
    leaveGuard().watch(QStringLiteral("The tests picked"), [this] { return picksUnsaved(); }, [this] { FillOrders(); });
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

// Starts at row 1 because row 0 is the heading. The same list serves as the current picks in
// picksUnsaved() and as the new m_ordered after a save.
QStringList frmAddToTests::gridNames() const
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        if (!isEmptyRow(g, r))
            out << g->textMatrix(r, 0);
    return out;
}

// The comparison runs one way, from grid to m_ordered. With A and B ordered, a grid of A and C
// gives true because of C, while a grid of A alone gives false: taking an ordered test off the
// grid does not count as unsaved.
bool frmAddToTests::picksUnsaved() const
{
    for (const QString& name : gridNames())
        if (!m_ordered.contains(name))
            return true;
    return false;
}

qint64 frmAddToTests::sampleNumber() const
{
    return numberOf(SampleID);
}

// The offset is taken off the displayed number only; SampleID keeps the full number, which the
// reads and the order use. The label has to be worked out before PopulateDepartments(), which can
// replace the caller's Department with the first entry of the list.
void frmAddToTests::Form_Load()
{
    trap(kAddToTests, QStringLiteral("Form_Load"), [&] {
        qint64 shown = sampleNumber();
        if (Department.trimmed().toUpper() == QLatin1String("MICRO"))
            shown -= qint64(MICROOFFSET());
        lblSampleID->setText(QString::number(shown));
        PopulateDepartments();
    });
}

// The caller's Department selects the list, then gives way to the list's first entry so that the
// field and the box agree. With an empty list Department keeps the caller's value.
void frmAddToTests::PopulateDepartments()
{
    cmbDepartment->clear();
    cmbDepartment->addItems(orders::ReferralDepartments(Department));
    if (cmbDepartment->count() > 0) {
        cmbDepartment->setCurrentIndex(0);
        Department = cmbDepartment->currentText();
    }
}

// The lists are filled on the first activation after loading; Form_Unload() clears the flag for
// the next showing. Without the flag, each return to the window would run FillOrders() and wipe
// picks not yet saved.
void frmAddToTests::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    FillTV();
    FillPanels();
    FillOrders();
    tv->setFocus();
    tv->collapseAll();
}

void frmAddToTests::cmbDepartment_Click()
{
    // Another department lists only the tests ordered: picks not yet ordered
    // are asked about first.
    if (cmbDepartment->currentText() != Department && !leaveGuard().mayLeave()) {
        // Department still holds the previous choice here, as it is updated only after the guard
        // agrees, so it can put the box back.
        cmbDepartment->setCurrentIndex(cmbDepartment->findText(Department));
        return;
    }
    Department = cmbDepartment->currentText();
    FillTV();
    FillPanels();
    FillOrders();
}

// The tree is hidden while it is filled. show() stands outside the trapped block, so an error
// caught there does not leave the tree hidden.
void frmAddToTests::FillTV()
{
    tv->hide();
    trap(kAddToTests, QStringLiteral("FillTV"), [&] { FillExtTestTree(tv, orders::ReferralTestNames(Department)); });
    tv->show();
}

void frmAddToTests::FillPanels()
{
    trap(kAddToTests, QStringLiteral("FillPanels"), [&] {
        lpanels->clear();
        lpanels->addItems(orders::ReferralPanels(Department));
    });
}

// Grid and m_ordered are rebuilt from the same rows, so picksUnsaved() is false afterwards. Picks
// not saved are lost, which is why the leave guard uses this as its way to drop them. The rows are
// read by sample alone, so changing Department does not narrow them.
void frmAddToTests::FillOrders()
{
    trap(kAddToTests, QStringLiteral("FillOrders"), [&] {
        ClearFGrid(g);
        m_ordered.clear();
        for (const orders::ReferralRow& r : orders::SavedReferrals(sampleNumber())) {
            g->addItem(QStringList{r.name, r.sampleType, r.sendTo, r.department});
            m_ordered << r.name;
        }
        FixG(g);
    });
}

// Compares the name exactly, including case and spaces.
bool frmAddToTests::onGrid(const QString& name) const
{
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, 0) == name)
            return true;
    return false;
}

// Clears away a blank row left under the heading once a real row follows it. Heading, blank and
// one test make 3 rows, so row 1 goes and 2 remain; heading and blank alone make 2 and are left as
// they are. Callers therefore run it after adding.
void frmAddToTests::dropEmptyFirstRow()
{
    if (g->rows() > 2 && isEmptyRow(g, 1))
        g->removeItem(1);
}

// A test already listed is skipped before anything else happens, so its comment is not added a
// second time and Save is not enabled for it.
void frmAddToTests::addTest(const orders::ReferralDefinition& d)
{
    if (onGrid(d.name))
        return;
    g->addItem(QStringList{d.name, d.sampleType, d.sendTo, d.department});
    cmdSave->setEnabled(true);
    if (!d.comment.trimmed().isEmpty())
        lblComment->setText(lblComment->text() + d.name + QStringLiteral(" : ") + d.comment + QLatin1Char('\n'));
}

// Only child nodes stand for tests. A name with no definition adds nothing.
void frmAddToTests::tv_NodeClick(QTreeWidgetItem* node)
{
    trap(kAddToTests, QStringLiteral("tv_NodeClick"), [&] {
        if (!node || !node->parent())
            return; // a letter or digit node
        if (const std::optional<orders::ReferralDefinition> d = orders::FindReferralDefinition(node->text(0), true))
            addTest(*d);
        dropEmptyFirstRow();
    });
}

// Going through addTest() lets panels overlap: if B is already listed, a panel of A, B and C adds
// A and C. The blank row is dropped once, after the loop, when there may be real rows below it.
void frmAddToTests::lpanels_Click()
{
    trap(kAddToTests, QStringLiteral("lpanels_Click"), [&] {
        QListWidgetItem* item = lpanels->currentItem();
        if (!item)
            return;
        for (const orders::ReferralDefinition& d : orders::ReferralPanelTests(item->text(), Department))
            addTest(d);
        dropEmptyFirstRow();
    });
}

void frmAddToTests::g_MouseUp()
{
    trap(kAddToTests, QStringLiteral("g_MouseUp"), [&] {
        // A row below 1 is the heading or no data row, and an emptied row has nothing to remove,
        // so neither brings up the question.
        const int row = g->mouseRow();
        if (row < 1 || isEmptyRow(g, row))
            return;
        if (iMsg(QStringLiteral("Remove ") + g->textMatrix(row, 0) + QStringLiteral(" from tests requested?"),
                 vbYesNo + vbQuestion) != vbYes)
            return;
        // Only the grid changes: rows already saved stay stored.
        if (g->rows() > 2) {
            g->removeItem(row);
        } else {
            // The last row under the heading is blanked instead of removed, so the grid keeps a
            // data row. isEmptyRow() then hides it from the save, and dropEmptyFirstRow() removes
            // it when the next test is added.
            for (int c = 0; c < g->cols(); ++c)
                g->setTextMatrix(row, c, QString());
        }
    });
}

// Hands over every filled row, those ordered earlier as well as the new picks, under the full
// sample number and not the one on the label.
void frmAddToTests::PlaceOrder()
{
    trap(kAddToTests, QStringLiteral("PlaceOrder"), [&] {
        orders::ReferralOrder o;
        o.sampleId = sampleNumber();
        o.sampleDate = SampleDate;
        o.sampleTime = SampleTime;
        o.clinDetails = ClinDetails;
        o.ward = Ward;
        o.clinician = Clinician;
        o.gp = GP;
        for (int r = 1; r < g->rows(); ++r)
            if (!isEmptyRow(g, r))
                o.rows << orders::ReferralRow{g->textMatrix(r, 0), g->textMatrix(r, 1), g->textMatrix(r, 2),
                                              g->textMatrix(r, 3)};
        orders::PlaceReferralOrder(o);
        // Reached only when the order went through: if PlaceReferralOrder() throws, Save stays
        // enabled and m_ordered is unchanged, so the leave guard still counts the picks as
        // unsaved.
        cmdSave->setEnabled(false);
        m_ordered = gridNames();
    });
}

// ---------------------------------------------------------------- frmExternalBatch

frmExternalBatch::frmExternalBatch(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - External Batches"));
    g = named(new FlexGrid, QStringLiteral("g"));
    g->setCols(6);
    g->setFormatString(QStringLiteral("<Sample ID   |<Patient Name                |<Chart      |<Analyte                 "
                                      "|<Result            |<Ext. Lab              "));
    txtResult = named(new QLineEdit(QStringLiteral("Received")), QStringLiteral("txtResult"));
    cmdRefresh = button(QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    cmdInsert = button(QStringLiteral("cmdInsert"), QStringLiteral("Insert Result"));
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save Changes"));
    cmdXL = button(QStringLiteral("cmdXL"), QStringLiteral("Export to Excel"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // Shown by cmdInsert_Click() and hidden again once saveResults() has nothing left to write.
    cmdSave->hide();

    auto* v = new QVBoxLayout(this);
    v->addWidget(g, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(txtResult);
    for (QPushButton* b : {cmdInsert, cmdSave, cmdRefresh, cmdXL})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    v->addLayout(buttons);
    setCancelButton(cmdCancel);

    connect(g, &FlexGrid::clicked, this, [this] {
        if (g->mouseRow() == 0)
            SortGridByHeading(g, m_descendingNext);
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] {
        // Reading the list again drops the results put in: asked first.
        if (leaveGuard().mayLeave())
            FillG();
    });
    connect(cmdInsert, &QPushButton::clicked, this, [this] { cmdInsert_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdXL, &QPushButton::clicked, this,
            [this] { trap(kBatch, QStringLiteral("cmdXL_Click"), [&] { ExportGridToExcel(g, this, QString()); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The results put in and not saved are asked about on every road off the
    // list: Refresh, Cancel, Escape and the close box.
    m_batch = new EditRecord(this, QStringLiteral("Referred test results"));
    // The first function describes the results put in, the second writes such a description back
    // to the grid. Lines are matched by sample and test, not by row number, so they find their row
    // again after the grid was sorted or read anew.
    m_batch->bindCustom(
        QStringLiteral("results"),
        [this] {
            // Each line by its sample and test as listed: a test name stored
            // with a tab stays whole.
            QList<QStringList> out;
            for (int r = 1; r < g->rows(); ++r)
                if (!g->textMatrix(r, 4).trimmed().isEmpty())
                    out << QStringList{g->textMatrix(r, 0), g->textMatrix(r, 3), g->textMatrix(r, 4)};
            return CellsState(out);
        },
        [this](const QString& state) {
            // The column is blanked first so that results absent from the state disappear. An
            // entry without exactly three cells, or one whose sample and test are no longer
            // listed, is passed over.
            for (int r = 1; r < g->rows(); ++r)
                g->setTextMatrix(r, 4, QString());
            for (const QStringList& f : CellsOfState(state)) {
                for (int r = 1; r < g->rows() && f.size() == 3; ++r)
                    if (g->textMatrix(r, 0) == f[0] && g->textMatrix(r, 3) == f[1])
                        g->setTextMatrix(r, 4, f[2]);
            }
        },
        {}, BoxRule::asTyped(), QStringLiteral("Result"));
    m_batch->setQuestion(QStringLiteral("Save the results put in?"));
    // Sets the starting point for the guard; FillG() replaces it as soon as a list is read.
    m_batch->takeState();
    leaveGuard().watch(m_batch);
    leaveGuard().setSave([this] { return saveResults(); });
}

// The result column starts blank for each row read, so m_stored is emptied with it.
void frmExternalBatch::FillG()
{
    trap(kBatch, QStringLiteral("FillG"), [&] {
        m_stored.clear();
        ClearFGrid(g);
        for (const orders::BatchRow& r : orders::ReferralBatch())
            g->addItem(QStringList{QString::number(r.sampleId), r.name, r.chart, r.analyte, QString(), r.sendTo});
        FixG(g);
        // With the current row on the heading, cmdInsert_Click() does nothing until the user
        // selects a row.
        g->setRow(0);
    });
    // Has to follow the fill, so that the list as read becomes the baseline and does not itself
    // look like a change.
    if (m_batch)
        m_batch->takeState();
}

// A block can be selected upwards or downwards: current row 7 with the selection ending at 4 fills
// rows 4 to 7. A selection that reaches the heading changes nothing. Results already in the block
// are overwritten.
void frmExternalBatch::cmdInsert_Click()
{
    trap(kBatch, QStringLiteral("cmdInsert_Click"), [&] {
        const int first = std::min(g->row(), g->rowSel());
        const int last = std::max(g->row(), g->rowSel());
        if (first < 1)
            return;
        for (int r = first; r <= last && r < g->rows(); ++r)
            g->setTextMatrix(r, 4, txtResult->text());
        cmdSave->show();
    });
}

void frmExternalBatch::cmdSave_Click()
{
    saveResults();
}

// Collects rows whose result is not blank and differs from what this screen last stored. The first
// save of "Received" goes out with an empty previous value; saving again skips the row; changing
// it to "12.5" sends it with "Received" as the previous value.
bool frmExternalBatch::saveResults()
{
    QList<orders::BatchResult> results;
    for (int r = 1; r < g->rows(); ++r) {
        const QString result = g->textMatrix(r, 4);
        const QString key = g->textMatrix(r, 0) + QLatin1Char('\t') + g->textMatrix(r, 3);
        if (!result.trimmed().isEmpty() && result != m_stored.value(key))
            results << orders::BatchResult{numberOf(g->textMatrix(r, 0)), g->textMatrix(r, 3), result,
                                           m_stored.value(key)};
    }
    // Nothing to write counts as success, so a Yes to the guard's question can still let the
    // screen close.
    if (results.isEmpty()) {
        cmdSave->hide();
        m_batch->takeState();
        return true;
    }
    // A result stored meanwhile at another workstation refuses the save with
    // one sentence; the list is read again under the results put in.
    if (!SaveOrTell(kBatch, QStringLiteral("cmdSave_Click"), QStringLiteral("referred test result"), QString(),
                    [&] { orders::SaveBatchResults(results); },
                    [this] {
                        // The callback undoes the grid edits and reads the list afresh, which also
                        // empties m_stored and takes a new baseline. The results put in are then
                        // laid over the new rows.
                        m_batch->reloadKeepingTyped(db::Row(), true, [this] {
                            m_batch->revert();
                            FillG();
                        });
                    }))
        return false;
    // Recorded only after the save succeeded. The sample number is turned back into text as
    // FillG() wrote it, so the key matches the one built from the grid next time.
    for (const orders::BatchResult& b : results)
        m_stored.insert(QString::number(b.sampleId) + QLatin1Char('\t') + b.analyte, b.result);
    cmdSave->hide();
    m_batch->takeState();
    return true;
}

void frmExternalBatch::cmdCancel_Click()
{
    // Results put in and not saved: the guard asks as the screen closes.
    unload();
}

// ---------------------------------------------------------------- frmExtOut

frmExtOut::frmExtOut(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Outstanding External Tests "));
    dtFrom = named(new TypedDateBox, QStringLiteral("dtFrom"));
    dtTo = named(new TypedDateBox, QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    const QStringList periods{QStringLiteral("Last Week"),    QStringLiteral("Last Month"),
                              QStringLiteral("Last Full Month"), QStringLiteral("Last Quarter"),
                              QStringLiteral("Last Full Quarter"), QStringLiteral("Year to Date"),
                              QStringLiteral("Today")};
    auto* left = new QVBoxLayout;
    // The button's position is the index that obetween_Click() passes to BetweenDates(), so the
    // order of the captions has to agree with that function's numbering.
    for (int i = 0; i < 7; ++i) {
        obetween[size_t(i)] = named(new QRadioButton(periods[i]), QStringLiteral("obetween_%1").arg(i));
        left->addWidget(obetween[size_t(i)]);
        connect(obetween[size_t(i)], &QRadioButton::clicked, this, [this, i] { obetween_Click(i); });
    }
    cmdStart = button(QStringLiteral("cmdStart"), QStringLiteral("Start"));
    cmdExcel = button(QStringLiteral("cmdExcel"), QStringLiteral("Export to Excel"));
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("Exit"));
    grdExt = named(new FlexGrid, QStringLiteral("grdExt"));
    grdExt->setCols(5);
    grdExt->setFormatString(QStringLiteral("<Sample Id   |<Patient                     |<Test                    "
                                           "|<Sent To                 |<Sent         "));
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("From")));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("To")));
    dates->addWidget(dtTo);
    dates->addWidget(cmdStart);
    dates->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addLayout(dates, 0, 0, 1, 2);
    grid->addLayout(left, 1, 0);
    grid->addWidget(grdExt, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdExcel);
    buttons->addStretch();
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setCancelButton(cmdExit);

    connect(cmdStart, &QPushButton::clicked, this, [this] {
        // Paints the window at once, because LoadExt() then holds up the event loop until the list
        // has been read.
        repaint();
        LoadExt();
    });
    connect(cmdExcel, &QPushButton::clicked, this, [this] {
        trap(kExtOut, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(grdExt, this, QString()); });
    });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
}

// Starts with yesterday to today and reads nothing; the list waits for Start or a period button.
void frmExtOut::Form_Load()
{
    const QDate today = Clock::now().date();
    dtFrom->setDate(today.addDays(-1));
    dtTo->setDate(today);
}

// BetweenDates() returns the first day and puts the last in "to". An empty first day leaves both
// dates and the list untouched. Setting the boxes does not read the list here, so LoadExt() is
// called once, after both are set.
void frmExtOut::obetween_Click(int index)
{
    trap(kExtOut, QStringLiteral("obetween_Click"), [&] {
        QString to;
        const QString from = BetweenDates(index, to, Clock::now().date());
        if (from.isEmpty())
            return;
        dtFrom->setDate(CDate(from).date());
        dtTo->setDate(CDate(to).date());
        LoadExt();
    });
}

// Reads the range from the date boxes, so typed dates and period buttons share this one path.
void frmExtOut::LoadExt()
{
    trap(kExtOut, QStringLiteral("LoadExt"), [&] {
        ClearFGrid(grdExt);
        for (const orders::OutstandingReferral& r : orders::OutstandingReferrals(dtFrom->date(), dtTo->date()))
            grdExt->addItem(QStringList{QString::number(r.sampleId), r.patient, r.test, r.sentTo,
                                        Format(r.sent.date(), QStringLiteral("dd/mmm/yyyy"))});
        FixG(grdExt);
    });
    grdExt->show();
}

// ---------------------------------------------------------------- frmViewQuillon

frmViewQuillon::frmViewQuillon(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - External Reports"));
    lblSampleID = named(new QLabel, QStringLiteral("lblSampleID"));
    lblPatName = named(new QLabel, QStringLiteral("lblPatName"));
    lblDoB = named(new QLabel, QStringLiteral("lblDoB"));
    lblSex = named(new QLabel, QStringLiteral("lblSex"));
    lblMessageTime = named(new QLabel, QStringLiteral("lblMessageTime"));
    rtbResult = named(new QTextEdit, QStringLiteral("rtbResult"));
    rtbResult->setReadOnly(true);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    auto* grid = new QGridLayout(this);
    const QList<QPair<QString, QLabel*>> rows{{QStringLiteral("SampleID"), lblSampleID},
                                              {QStringLiteral("Name"), lblPatName},
                                              {QStringLiteral("DoB"), lblDoB},
                                              {QStringLiteral("Sex"), lblSex},
                                              {QStringLiteral("Report Time"), lblMessageTime}};
    // Caption and value sit side by side, in columns 2i and 2i+1. Five pairs fill columns 0 to 9,
    // which is why the report below spans 10 columns and the button sits in column 9.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first), 0, 2 * i);
        grid->addWidget(rows[i].second, 0, 2 * i + 1);
    }
    grid->addWidget(rtbResult, 1, 0, 1, 10);
    grid->addWidget(cmdCancel, 2, 9);
    setCancelButton(cmdCancel);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Clearing m_shown makes the next activation load the report for this number. Text that is not a
// number is kept as "0".
void frmViewQuillon::setSampleID(const QString& id)
{
    m_sampleId = QString::number(numberOf(id));
    m_shown = false;
}

void frmViewQuillon::Form_Activate()
{
    // Once per showing: a box closing over the screen must not append the report again.
    if (m_shown)
        return;
    // Set before the report is loaded, so an activation that arrives during loading does not start
    // a second one.
    m_shown = true;
    ShowReport();
}

// Writes the messages first, each as a request with its result indented below, and then one line
// for each test.
void frmViewQuillon::ShowReport()
{
    trap(QStringLiteral("frmViewQuillon"), QStringLiteral("Form_Activate"), [&] {
        const orders::ReferralReport rep = orders::LoadReferralReport(numberOf(m_sampleId));
        if (rep.hasPatient) {
            lblSampleID->setText(rep.sampleId);
            lblPatName->setText(rep.name);
            lblDoB->setText(rep.dob);
            lblSex->setText(rep.sex);
        }
        // This cursor edits the document directly; the read-only setting on the box stops typing
        // by the user, not this.
        QTextCursor c(rtbResult->document());
        c.movePosition(QTextCursor::End);
        // A twip is 1/1440 inch, so at 96 dots per inch the indent is 200 / 1440 * 96, about 13.3
        // pixels.
        const double indent = 200.0 / 1440.0 * rtbResult->logicalDpiX(); // 200 twips
        // Each piece carries its own full format, so colour and weight do not run on from the text
        // before it.
        auto piece = [&](const QString& text, const QColor& colour, bool bold) {
            QTextCharFormat f;
            f.setForeground(colour);
            f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
            c.insertText(text, f);
        };
        // Starts a new block unless the document is still empty, where the existing first block is
        // used and no blank line appears on top. The margin is set every time because a new block
        // takes over the format of the one before: without it, a request after an indented result
        // would be indented too.
        auto paragraph = [&](double margin) {
            if (!c.block().text().isEmpty() || c.block().previous().isValid())
                c.insertBlock();
            QTextBlockFormat b;
            b.setLeftMargin(margin);
            c.setBlockFormat(b);
        };
        for (const orders::ReferralReport::Message& m : rep.messages) {
            // Overwritten for each message, so the label ends up with the time of the last one in
            // the list.
            lblMessageTime->setText(Format(m.time, QStringLiteral("dd/mm/yyyy hh:mm:ss")));
            paragraph(0);
            piece(QStringLiteral("Request: ") + m.request, Qt::blue, false);
            paragraph(indent);
            piece(m.result, Qt::black, true);
        }
        for (const orders::ReferralReport::Test& t : rep.tests) {
            paragraph(0);
            piece(t.analyte + QStringLiteral(": "), Qt::blue, true);
            // A test without a result still gets its line, with a notice in place of the value;
            // otherwise the units follow the result after a space.
            piece(t.result.trimmed().isEmpty() ? QStringLiteral("Not yet Available.")
                                               : t.result + QLatin1Char(' ') + t.units,
                  Qt::black, true);
        }
    });
}

} // namespace qv

#include "moc_ReferralScreens.cpp"
