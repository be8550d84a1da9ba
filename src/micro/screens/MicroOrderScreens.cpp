/*
 * Lets the user tick the faecal or urine tests wanted for a microbiology sample and stores them as
 * its order; a small third screen only picks a urine type. In the two order screens the number in
 * the sample box leads: showing the screen, or leaving the box with another number, reads the
 * stored order, paints it and keeps what was read in m_read. The painted state becomes the
 * baseline by which m_order recognises unsaved ticks. Save hands m_read back with the ticks, so an
 * order changed elsewhere meanwhile is refused and repainted. The openers at the end must fill the
 * box before showing the screen, since loading starts from it.
 */
#include "micro/screens/MicroOrderScreens.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/basBoxes.h"
#include "micro/MicroOrders.h"
#include "micro/MicroSample.h"
#include "micro/MicroSite.h"
#include "micro/screens/MicroEvents.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace MicroOrderScreensFile {

constexpr long QuestionColour = 12632064;
const QString CancelQuestion = QStringLiteral("Cancel without Saving?");
// The mark in the grid's last column is the only record of a urinalysis tick: ticked() compares
// the cell's text with this glyph. Painting and comparing must both use these constants, converted
// with fromUtf8.
const char* const GreenTick = "\u2714";
const char* const RedCross = "\u2718";

QPushButton* pushButton(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // With autoDefault off, a dialog does not take this button as the one that Return presses.
    b->setAutoDefault(false);
    return b;
}

// The order's record on the screen's guard, which asks the Part's question.
EditRecord* orderRecord(Screen& screen, const QString& what)
{
    // Made once in each order screen's constructor. The caller then adds the controls to watch,
    // and each load or save calls takeState() to set a new baseline.
    auto* r = new EditRecord(&screen, what);
    screen.leaveGuard().watch(r);
    screen.leaveGuard().setDropQuestion(CancelQuestion);
    return r;
}

// The caption of the chosen option; empty when none is chosen.
template <size_t N>
QString chosenCaption(const std::array<QRadioButton*, N>& options)
{
    // The caption is also the data: the urine screen saves this text as the site details and finds
    // the option again by it on loading. Changing a caption changes what is stored.
    for (QRadioButton* o : options)
        if (o->isChecked())
            return o->text();
    return {};
}

// No option chosen at all (exclusive buttons cannot be unchecked otherwise).
template <size_t N>
void chooseNone(const std::array<QRadioButton*, N>& options)
{
    for (QRadioButton* o : options) {
        o->setAutoExclusive(false);
        // setChecked() does not emit clicked, so emptying the choice does not switch Save on.
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

// Runs an order's save. An order changed at another workstation meanwhile is
// told in one sentence and shown as stored now under the user's own ticks, so
// that a second Save writes them knowingly; true when it was refused.
bool orderRefused(const std::function<void()>& save, EditRecord* order, const QString& sample,
                  const std::function<void()>& paint)
{
    // Only ChangedElsewhere is handled here. Any other exception passes on to the trap in
    // SaveDetails(), which reports the save as failed.
    try {
        save();
    } catch (const db::ChangedElsewhere& e) {
        iMsg(OrderChangedElsewhereText(e, sample), vbExclamation);
        // The paint callback is the screen's paintOrder(), which also reads m_read again. The next
        // Save is therefore compared with the order as stored now and not refused over the same
        // change.
        order->reloadKeepingTyped(db::Row(), true, paint);
        return true;
    }
    return false;
}

} // namespace MicroOrderScreensFile

// ------------------------------------------------------------------ faecal order

frmMicroOrderFaecesNew::frmMicroOrderFaecesNew(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroOrderFaecesNew"));
    setWindowTitle(QStringLiteral("Quorvane"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    txtSampleID = new QLineEdit;
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    txtSampleID->setMaxLength(12);
    bar->addWidget(new QLabel(QStringLiteral("Sample ID")));
    bar->addWidget(txtSampleID);
    top->addLayout(bar);
    auto* frFaeces = new QGroupBox(QStringLiteral("Faecal Requests"));
    frFaeces->setObjectName(QStringLiteral("frFaeces"));
    auto* g = new QGridLayout(frFaeces);
    // A caption's position is its index in FaecalOrder::flags, so entries cannot be moved or
    // dropped without changing which test is stored. Boxes 7 and 8 have no caption but are loaded
    // and saved like the others. The doubled ampersand shows as a single one.
    static const char* const captions[18] = {"C && S", "Salmonella / Shigella", "Campylobacter", "Coli 0157",
                                             "Cryptosporidium", "Rota", "Adeno", "", "", "Occult Blood", "O / P",
                                             "Toxin A/B", "H.Pylori", "Red Sub", "C.Diff Culture", "GDH", "PCR",
                                             "Gardia lambila"};
    for (int i = 0; i < 18; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(captions[i]));
        c->setObjectName(QStringLiteral("chkFaecal_%1").arg(i));
        // Wired to clicked, not toggled: ticks set by code, in paintOrder() or by another box,
        // neither run this handler again nor switch Save on.
        connect(c, &QCheckBox::clicked, this, [this, i] { chkFaecal_Click(i); });
        chkFaecal[size_t(i)] = c;
        // Nine boxes to a column: box 10 goes to row 1 of the second column. The K box below takes
        // row 9, under the first column.
        g->addWidget(c, i % 9, i / 9);
    }
    chkKCandS = new QCheckBox(QStringLiteral("K - C && S"));
    chkKCandS->setObjectName(QStringLiteral("chkKCandS"));
    connect(chkKCandS, &QCheckBox::clicked, this, [this] { chkKCandS_Click(); });
    g->addWidget(chkKCandS, 9, 0);
    top->addWidget(frFaeces);
    auto* buttons = new QHBoxLayout;
    cmdSave = MicroOrderScreensFile::pushButton(QStringLiteral("cmdSave"), QStringLiteral("Save"));
    cmdCancel = MicroOrderScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Another number typed: its order is loaded; leaving the box unchanged
    // keeps the ticks.
    onLostFocus(txtSampleID, [this] {
        if (txtSampleID->text() == m_loadedNumber)
            return;
        // Ticks not saved are asked about before another order loads.
        if (!leaveGuard().mayLeave()) {
            // The user chose to stay, so the old number goes back and the box again names the
            // sample whose ticks are on show.
            txtSampleID->setText(m_loadedNumber);
            return;
        }
        LoadFaecalOrders();
    });
    cmdSave->setEnabled(false);
    // Only the eighteen test boxes are watched. The K box is a shortcut for ticking several of
    // them and is not read by SaveDetails().
    m_order = MicroOrderScreensFile::orderRecord(*this, QStringLiteral("Faecal Order"));
    for (QCheckBox* c : chkFaecal)
        m_order->watch(c, BoxRule::flag(), c->text());
}

void frmMicroOrderFaecesNew::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    // The order is loaded when the screen opens, not at every activation,
    // so a message box in between does not drop unsaved ticks.
    if (!m_loaded) {
        // Save and Exit clear this flag before hiding the screen, so the next showing reads the
        // order afresh.
        m_loaded = true;
        LoadFaecalOrders();
    }
}

void frmMicroOrderFaecesNew::LoadFaecalOrders()
{
    trap(QStringLiteral("frmMicroOrderFaecesNew"), QStringLiteral("LoadFaecalOrders"), [&] {
        // Remembered before painting: the lost-focus check compares with this number, and
        // SaveDetails() puts it back in the box.
        m_loadedNumber = txtSampleID->text();
        paintOrder();
        cmdSave->setEnabled(false);
    });
    // Must follow the painting. Taken earlier, the ticks just loaded would themselves count as
    // unsaved changes.
    m_order->takeState();
}

// The order as stored now, read and shown.
void frmMicroOrderFaecesNew::paintOrder()
{
    // Cleared before the read, so that a read that fails leaves no ticks of the previous sample on
    // show.
    for (QCheckBox* c : chkFaecal)
        c->setChecked(false);
    // The number comes from the box, not from m_loadedNumber, so callers make the two agree first:
    // loading copies the box, saving restores it.
    const qint64 stored = StoredMicroNumber(txtSampleID->text());
    // With no usable number (0) nothing is looked up and an empty read stands in. m_read is kept
    // because the next save needs it to notice changes made elsewhere.
    m_read = stored == 0 ? MicroOrdersRead() : ReadMicroOrders(stored);
    const FaecalOrder order = m_read.faecalOrder();
    for (int i = 0; i < 18; ++i)
        chkFaecal[size_t(i)]->setChecked(order.flags[size_t(i)]);
}

bool frmMicroOrderFaecesNew::changed() const
{
    return m_order->changed();
}

// Escape, Exit and the close box have passed the screen's guard.
bool frmMicroOrderFaecesNew::Form_QueryUnload()
{
    return true;
}

void frmMicroOrderFaecesNew::chkFaecal_Click(int index)
{
    Q_UNUSED(index);
    cmdSave->setEnabled(true);
    // The K box mirrors boxes 0, 5 and 6: with C & S and Rota ticked, ticking Adeno ticks it too,
    // and unticking Rota clears it. The ticks added below touch only boxes 1 to 4, so they cannot
    // alter this result.
    chkKCandS->setChecked(chkFaecal[0]->isChecked() && chkFaecal[5]->isChecked() && chkFaecal[6]->isChecked());
    // Runs on a click of any test box, not just C & S. While C & S is ticked, a click that unticks
    // box 1, 2 or 3 is undone at once; C & S has to be unticked first. Unticking it leaves the
    // others as they are.
    if (chkFaecal[0]->isChecked()) {
        for (int i : {1, 2, 3})
            chkFaecal[size_t(i)]->setChecked(true);
        // Upper-cased so that the comparison ignores how the site's name is written. At these two
        // sites C & S brings Cryptosporidium with it as well.
        const QString site = HospName[0].toUpper();
        if (site == QLatin1String("DRANWICK") || site == QLatin1String("VELMOOR"))
            chkFaecal[4]->setChecked(true);
    }
}

void frmMicroOrderFaecesNew::chkKCandS_Click()
{
    // Ticks boxes 0 to 6, Cryptosporidium included, whatever the site. Unticking the K box takes
    // none of them away.
    if (chkKCandS->isChecked())
        for (int i = 0; i <= 6; ++i)
            chkFaecal[size_t(i)]->setChecked(true);
    cmdSave->setEnabled(true);
}

bool frmMicroOrderFaecesNew::SaveDetails()
{
    FaecalOrder order;
    for (int i = 0; i < 18; ++i)
        order.flags[size_t(i)] = chkFaecal[size_t(i)]->isChecked();
    // An order without a single tick is not written: the user is told, Save goes off and the
    // screen stays open.
    if (!order.any()) {
        iMsg(QStringLiteral("Nothing to Save!"), vbExclamation, QStringLiteral("Quorvane"),
             MicroOrderScreensFile::QuestionColour);
        cmdSave->setEnabled(false);
        return false;
    }
    // A refusal ends the trapped block normally, so the trap's own result cannot show it. Saved
    // gives stored true and refused false, a refusal gives true and true, and a failure leaves
    // stored false; only the first returns true.
    bool refused = false;
    // Two variables share a name here: this one tells whether the block ran through, the one
    // inside it is the sample's stored number.
    const bool stored = trap(QStringLiteral("frmMicroOrderFaecesNew"), QStringLiteral("SaveDetails"), [&] {
        // The ticks are the order of the sample loaded, not of a number typed
        // over it and not yet taken: that number goes, the one loaded is back.
        txtSampleID->setText(m_loadedNumber);
        const qint64 stored = StoredMicroNumber(txtSampleID->text());
        if (stored == 0)
            fail(QStringLiteral("No sample number"));
        refused = MicroOrderScreensFile::orderRefused(
            [&] { SaveFaecalOrderScreen(stored, order, m_read, UserName); }, m_order, txtSampleID->text(),
            [this] { paintOrder(); });
        if (refused)
            return;
        // Reads the order back after the write, so m_read matches what is now stored and a later
        // save is not measured against the older rows. The baseline is taken only after that.
        paintOrder();
        m_order->takeState();
        cmdSave->setEnabled(false);
    });
    // A failure other than a refusal (told above) is told too: the ticks on
    // show were not stored.
    if (!stored)
        iMsg(QStringLiteral("The orders could not be saved."), vbExclamation);
    return stored && !refused;
}

void frmMicroOrderFaecesNew::cmdSave_Click()
{
    // When the save was refused or failed the screen stays open with the user's ticks, ready for
    // another try.
    if (SaveDetails()) {
        m_loaded = false;
        hideScreen();
    }
}

void frmMicroOrderFaecesNew::cmdCancel_Click()
{
    // The guard asks about unsaved ticks; an answer to stay leaves the screen as it was, with Save
    // still on.
    if (!leaveGuard().mayLeave())
        return;
    cmdSave->setEnabled(false);
    m_loaded = false;
    hideScreen();
}

// ------------------------------------------------------------------ urine order

frmMicroOrderUrine::frmMicroOrderUrine(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroOrderUrine"));
    setWindowTitle(QStringLiteral("Quorvane - Urine Order"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    txtSampleID = new QLineEdit;
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    bar->addWidget(new QLabel(QStringLiteral("Sample ID")));
    bar->addWidget(txtSampleID);
    top->addLayout(bar);
    auto* frUrine = new QGroupBox(QStringLiteral("Urine Requests"));
    frUrine->setObjectName(QStringLiteral("frUrine"));
    auto* u = new QVBoxLayout(frUrine);
    // The positions are fixed: paintOrder() and SaveDetails() take box 0 as cs, 1 as pregnancy and
    // 2 as redSub.
    static const char* const tests[3] = {"C && S", "Pregnancy", "Red Sub"};
    for (int i = 0; i < 3; ++i) {
        chkUrine[size_t(i)] = new QCheckBox(QLatin1String(tests[i]));
        chkUrine[size_t(i)]->setObjectName(QStringLiteral("chkUrine_%1").arg(i));
        connect(chkUrine[size_t(i)], &QCheckBox::clicked, this, [this] { cmdSave->setEnabled(true); });
        u->addWidget(chkUrine[size_t(i)]);
    }
    auto* frame2 = new QGroupBox(QStringLiteral("Urine Sample"));
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* t = new QVBoxLayout(frame2);
    static const char* const types[6] = {"MSU", "CSU", "BSU", "SPA", "FVU", "EMU"};
    for (int i = 0; i < 6; ++i) {
        optU[size_t(i)] = new QRadioButton(QLatin1String(types[i]));
        optU[size_t(i)]->setObjectName(QStringLiteral("optU_%1").arg(i));
        connect(optU[size_t(i)], &QRadioButton::clicked, this, [this] { cmdSave->setEnabled(true); });
        t->addWidget(optU[size_t(i)]);
    }
    // MSU is the choice until a stored type replaces it, so saving a new order without touching
    // the options stores MSU.
    optU[0]->setChecked(true);
    grdUrineTests = new FlexGrid;
    grdUrineTests->setObjectName(QStringLiteral("grdUrineTests"));
    connect(grdUrineTests, &FlexGrid::clicked, this, [this] { grdUrineTests_Click(grdUrineTests->mouseRow()); });
    auto* middle = new QHBoxLayout;
    middle->addWidget(frUrine);
    middle->addWidget(frame2);
    middle->addWidget(grdUrineTests);
    top->addLayout(middle);
    auto* buttons = new QHBoxLayout;
    cmdSave = MicroOrderScreensFile::pushButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = MicroOrderScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    onLostFocus(txtSampleID, [this] {
        if (txtSampleID->text() == m_loadedNumber)
            return;
        if (!leaveGuard().mayLeave()) {
            txtSampleID->setText(m_loadedNumber);
            return;
        }
        LoadDetails();
    });
    cmdSave->setEnabled(false);
    m_order = MicroOrderScreensFile::orderRecord(*this, QStringLiteral("Urine Order"));
    for (QCheckBox* c : chkUrine)
        m_order->watch(c, BoxRule::flag(), c->text());
    // Each option is watched as a flag of its own, but all carry the same label because together
    // they are one choice.
    for (QRadioButton* o : optU)
        m_order->watch(o, BoxRule::flag(), QStringLiteral("Urine Sample"));
    // The grid is no plain box, so the record sees it as one text: testTicks() writes the marks
    // out and showTestTicks() puts them back.
    m_order->bindCustom(
        QStringLiteral("grdUrineTests"), [this] { return testTicks(); },
        [this](const QString& ticks) { showTestTicks(ticks); }, QString(), BoxRule::asTyped(),
        QStringLiteral("Urinalysis Tests"));
}

void frmMicroOrderUrine::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    // The same rule as on the faecal screen: one load per opening, with the flag cleared again by
    // Save and Exit.
    if (!m_loaded) {
        m_loaded = true;
        LoadDetails();
    }
}

QString frmMicroOrderUrine::SiteDetails() const
{
    return MicroOrderScreensFile::chosenCaption(optU);
}

// The urinalysis tests in use, each first with the red cross.
void frmMicroOrderUrine::InitializeGrid()
{
    grdUrineTests->setCols(3);
    // One heading row and one blank row to start from; the tests are added after the blank one.
    grdUrineTests->setRows(2);
    grdUrineTests->setFixedRows(1);
    grdUrineTests->clear();
    // Column 0 holds the test code at no width: hidden from the user, but read by SaveDetails()
    // and used to tell a real row from the blank one.
    grdUrineTests->setColWidth(0, 0);
    grdUrineTests->setColWidth(1, 1400);
    grdUrineTests->setColWidth(2, 240);
    for (const UrinalysisTest& t : UrinalysisTests())
        grdUrineTests->addItem(QStringList{t.code, t.name, QString::fromUtf8(MicroOrderScreensFile::RedCross)});
    // The blank row goes once there is a test below it: three tests make five rows, then four.
    // With no tests it stays, and its empty code makes the click and repaint code pass over it.
    if (grdUrineTests->rows() > 2)
        grdUrineTests->removeItem(1);
}

void frmMicroOrderUrine::LoadDetails()
{
    trap(QStringLiteral("frmMicroOrderUrine"), QStringLiteral("LoadDetails"), [&] {
        m_loadedNumber = txtSampleID->text();
        // The rows must exist before the baseline is taken below, because the record's text for
        // the grid has one character per row.
        InitializeGrid();
        paintOrder();
        const qint64 stored = StoredMicroNumber(txtSampleID->text());
        // The option whose caption equals the stored type is chosen, and the exclusive group
        // releases the one chosen before.
        if (const auto site = LoadMicroSiteDetails(stored))
            for (QRadioButton* o : optU)
                if (o->text() == site->SiteDetails)
                    o->setChecked(true);
        cmdSave->setEnabled(false);
    });
    m_order->takeState();
}

// The order's requests as stored now, read and shown.
void frmMicroOrderUrine::paintOrder()
{
    // Only the three request boxes are repainted. The urine type and the grid keep what they show,
    // also when this runs after a save or a refusal.
    for (QCheckBox* c : chkUrine)
        c->setChecked(false);
    const qint64 stored = StoredMicroNumber(txtSampleID->text());
    m_read = stored == 0 ? MicroOrdersRead() : ReadMicroOrders(stored);
    // Without a stored urine order the boxes simply stay cleared.
    if (m_read.urineStored) {
        const UrineOrder order = m_read.urineOrder();
        chkUrine[0]->setChecked(order.cs);
        chkUrine[1]->setChecked(order.pregnancy);
        chkUrine[2]->setChecked(order.redSub);
    }
}

QString frmMicroOrderUrine::testTicks() const
{
    // One character per row below the heading: of three tests with only the second ticked, the
    // text is 010. A blank row counts as 0.
    QString out;
    for (int r = 1; r < grdUrineTests->rows(); ++r)
        out += QLatin1Char(ticked(r) ? '1' : '0');
    return out;
}

void frmMicroOrderUrine::showTestTicks(const QString& ticks)
{
    // The character at r - 1 belongs to row r, as testTicks() wrote it. The loop ends at the
    // shorter of grid and text, and a row without a code gets no mark.
    for (int r = 1; r < grdUrineTests->rows() && r - 1 < ticks.size(); ++r)
        if (!grdUrineTests->textMatrix(r, 0).isEmpty())
            grdUrineTests->setTextMatrix(r, 2,
                                         QString::fromUtf8(ticks.at(r - 1) == QLatin1Char('1')
                                                               ? MicroOrderScreensFile::GreenTick
                                                               : MicroOrderScreensFile::RedCross));
}

bool frmMicroOrderUrine::changed() const
{
    return m_order->changed();
}

// The close box has passed the screen's guard as Exit does; leaving without
// saving hands back no urine type.
bool frmMicroOrderUrine::Form_QueryUnload()
{
    // Save and Exit have already cleared m_loaded, so this acts only when the screen is closed
    // another way. After a Save the chosen type must survive for OrderUrine() to read.
    if (m_loaded) {
        MicroOrderScreensFile::chooseNone(optU);
        // The emptied choice becomes the baseline, or it would itself count as an unsaved change.
        m_order->takeState();
    }
    return true;
}

bool frmMicroOrderUrine::ticked(int row) const
{
    return grdUrineTests->textMatrix(row, 2) == QString::fromUtf8(MicroOrderScreensFile::GreenTick);
}

void frmMicroOrderUrine::grdUrineTests_Click(int row)
{
    // Ignores the heading, a position outside the rows and the blank row shown when there are no
    // tests.
    if (row < 1 || row >= grdUrineTests->rows() || grdUrineTests->textMatrix(row, 0).isEmpty())
        return;
    grdUrineTests->setTextMatrix(
        row, 2,
        QString::fromUtf8(grdUrineTests->textMatrix(row, 2) == QString::fromUtf8(MicroOrderScreensFile::RedCross)
                              ? MicroOrderScreensFile::GreenTick
                              : MicroOrderScreensFile::RedCross));
    cmdSave->setEnabled(true);
}

bool frmMicroOrderUrine::SaveDetails()
{
    bool refused = false;
    const bool stored = trap(QStringLiteral("frmMicroOrderUrine"), QStringLiteral("SaveDetails"), [&] {
        // The order of the sample loaded, not of a number typed over it.
        txtSampleID->setText(m_loadedNumber);
        const qint64 stored = StoredMicroNumber(txtSampleID->text());
        if (stored == 0)
            fail(QStringLiteral("No sample number"));
        QStringList codes;
        // Codes are gathered from row 1 down, past the heading. The blank row never gets a tick,
        // so no empty code is collected.
        for (int r = 1; r < grdUrineTests->rows(); ++r)
            if (ticked(r))
                codes << grdUrineTests->textMatrix(r, 0);
        auto set = [](QCheckBox* c) { return c->checkState() != Qt::Unchecked; };
        refused = MicroOrderScreensFile::orderRefused(
            [&] {
                SaveUrineOrder(stored, UrineOrder{set(chkUrine[0]), set(chkUrine[1]), set(chkUrine[2])}, m_read,
                               SiteDetails(), codes, UserName, Clock::now());
            },
            m_order, txtSampleID->text(), [this] { paintOrder(); });
        if (refused)
            return;
        // Refreshes the request boxes and m_read from storage. The type and the test marks are
        // left as saved, and takeState() then makes all of it the new baseline.
        paintOrder();
        m_order->takeState();
        cmdSave->setEnabled(false);
    });
    // A failure other than a refusal (told above) is told too: the ticks on
    // show were not stored.
    if (!stored)
        iMsg(QStringLiteral("The orders could not be saved."), vbExclamation);
    return stored && !refused;
}

void frmMicroOrderUrine::cmdSave_Click()
{
    // The screen is only hidden, so the chosen type and the Red Sub box can still be read by
    // OrderUrine().
    if (SaveDetails()) {
        m_loaded = false;
        hideScreen();
    }
}

void frmMicroOrderUrine::cmdCancel_Click()
{
    // Asked first: staying keeps the urine type as it is.
    if (!leaveGuard().mayLeave())
        return;
    // Leaving without saving hands back no urine type.
    MicroOrderScreensFile::chooseNone(optU);
    m_order->takeState();
    cmdSave->setEnabled(false);
    m_loaded = false;
    hideScreen();
}

// ------------------------------------------------------------------ urine type picker

frmMicroUrineSite::frmMicroUrineSite(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroUrineSite"));
    setWindowTitle(QStringLiteral("Quorvane Urines"));
    auto* top = new QVBoxLayout(this);
    auto* frame2 = new QGroupBox(QStringLiteral("Urine Sample"));
    frame2->setObjectName(QStringLiteral("Frame2"));
    auto* t = new QVBoxLayout(frame2);
    static const char* const types[4] = {"MSU", "CSU", "BSU", "SPA"};
    for (int i = 0; i < 4; ++i) {
        optU[size_t(i)] = new QRadioButton(QLatin1String(types[i]));
        optU[size_t(i)]->setObjectName(QStringLiteral("optU_%1").arg(i));
        t->addWidget(optU[size_t(i)]);
    }
    // Saving without a choice hands back MSU; Exit empties the options, so Details() then returns
    // an empty text.
    optU[0]->setChecked(true);
    top->addWidget(frame2);
    cmdSave = MicroOrderScreensFile::pushButton(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = MicroOrderScreensFile::pushButton(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    top->addWidget(cmdSave);
    top->addWidget(cmdCancel);
    // Nothing is stored from here. The screen only hides, and the caller picks up the choice from
    // Details().
    connect(cmdSave, &QPushButton::clicked, this, [this] { hideScreen(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        MicroOrderScreensFile::chooseNone(optU);
        hideScreen();
    });
}

QString frmMicroUrineSite::Details() const
{
    return MicroOrderScreensFile::chosenCaption(optU);
}

// ------------------------------------------------------------------ openers of the sample screen

void OrderFaeces(frmEditMicrobiologyNew& f)
{
    // A local screen, made new for each call, so no ticks or loaded number carry over from an
    // earlier sample.
    frmMicroOrderFaecesNew order;
    order.txtSampleID->setText(QString::number(f.shownTypedNumber()));
    order.showModal();
    // Reloaded whether the order was saved or abandoned, so the sample screen shows what is stored
    // now.
    f.LoadFaecalOrders();
    f.cmdOrderTests->setEnabled(true);
}

std::pair<QString, bool> OrderUrine(const QString& typed)
{
    // The urine screen is one shared instance, unlike the faecal one, and is unloaded after each
    // use.
    auto& order = Screen::instance<frmMicroOrderUrine>();
    order.txtSampleID->setText(typed);
    order.showModal();
    // Taken before unload(), while the controls still hold the answer: the urine type, empty after
    // leaving without saving, and whether Red Sub is ticked.
    std::pair<QString, bool> out{order.SiteDetails(), order.chkUrine[2]->isChecked()};
    order.unload();
    return out;
}

} // namespace qv

#include "moc_MicroOrderScreens.cpp"
