/*
 * Shows the urine, faecal and panel orders of one sample as ticks, lets the user change them, and
 * writes them back. A number reaches the screen through loadNumber, which asks about unsaved
 * ticks, runs LoadDetails and LoadMicroPanel, and then has m_orders take that state as the
 * unchanged one. m_read, m_urineTypeAtRead and m_panelsAtRead hold what was loaded, and saveShown
 * passes them along with the current ticks. When a save is refused because the stored orders
 * changed elsewhere, reloadKeepingTicks merges the user's changes into a fresh load.
 */
#include "micro/screens/frmMicroOrders.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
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
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace frmMicroOrdersFile {

const QString kModule = QStringLiteral("frmMicroOrders");
// These two marks are the state of a panel row, not just its look: panelTicked compares the cell
// text with GreenTick. They are UTF-8 bytes, so each use goes through QString::fromUtf8.
const char* const GreenTick = "\u2714";
const char* const RedCross = "\u2718";

// Makes a box that displays patient details and takes no typing. It has no parent yet; adding it
// to a layout of the screen gives it one.
QLineEdit* shown(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
}

} // namespace frmMicroOrdersFile

// Builds the widgets first and binds them to m_orders last, because the watches need widgets that
// already exist. Nothing is loaded here; the first show event does that.
frmMicroOrders::frmMicroOrders(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmMicroOrders"));
    setWindowTitle(QStringLiteral("Quorvane - Microbiology Orders"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    txtSampleID = new QLineEdit;
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    UpDown1_up = new QToolButton;
    UpDown1_up->setObjectName(QStringLiteral("UpDown1_up"));
    UpDown1_up->setArrowType(Qt::UpArrow);
    UpDown1_down = new QToolButton;
    UpDown1_down->setObjectName(QStringLiteral("UpDown1_down"));
    UpDown1_down->setArrowType(Qt::DownArrow);
    bar->addWidget(new QLabel(QStringLiteral("Sample ID")));
    bar->addWidget(txtSampleID);
    bar->addWidget(UpDown1_up);
    bar->addWidget(UpDown1_down);
    txtChart = frmMicroOrdersFile::shown(QStringLiteral("txtChart"));
    txtName = frmMicroOrdersFile::shown(QStringLiteral("txtName"));
    txtDoB = frmMicroOrdersFile::shown(QStringLiteral("txtDoB"));
    txtSex = frmMicroOrdersFile::shown(QStringLiteral("txtSex"));
    for (QLineEdit* e : {txtChart, txtName, txtDoB, txtSex})
        bar->addWidget(e);
    top->addLayout(bar);

    auto* middle = new QHBoxLayout;
    auto* urineSample = new QGroupBox(QStringLiteral("Urine Sample"));
    auto* us = new QVBoxLayout(urineSample);
    static const char* const types[6] = {"MSU", "CSU", "BSU", "SPA", "FVU", "EMU"};
    for (int i = 0; i < 6; ++i) {
        optU[size_t(i)] = new QRadioButton(QLatin1String(types[i]));
        optU[size_t(i)]->setObjectName(QStringLiteral("optU_%1").arg(i));
        // The lambda reads cmdSave when the click comes, so it may be connected here although the
        // button is only created further down. The clicked signal comes from the user and not from
        // setChecked, so loading an order does not enable Save through it.
        connect(optU[size_t(i)], &QRadioButton::clicked, this, [this] { cmdSave->setEnabled(true); });
        us->addWidget(optU[size_t(i)]);
    }
    auto* urine = new QGroupBox(QStringLiteral("Urine Requests"));
    auto* ur = new QVBoxLayout(urine);
    // A doubled ampersand shows as a single one; a lone one would mark a keyboard shortcut.
    static const char* const urineTests[3] = {"C && S", "Pregnancy", "Red Sub"};
    for (int i = 0; i < 3; ++i) {
        chkUrine[size_t(i)] = new QCheckBox(QLatin1String(urineTests[i]));
        chkUrine[size_t(i)]->setObjectName(QStringLiteral("chkUrine_%1").arg(i));
        connect(chkUrine[size_t(i)], &QCheckBox::clicked, this, [this] { cmdSave->setEnabled(true); });
        ur->addWidget(chkUrine[size_t(i)]);
    }
    auto* faecal = new QGroupBox(QStringLiteral("Faecal Requests"));
    auto* fg = new QGridLayout(faecal);
    // The position in this list is the flag index in FaecalOrder and the index used by the click
    // rules, so entries cannot be moved or dropped alone. The two empty captions keep the later
    // indexes in place.
    static const char* const captions[18] = {"C && S", "Salmonella / Shigella", "Campylobacter", "Coli 0157",
                                             "Cryptosporidium", "Rota", "Adeno", "", "", "Occult Blood", "O / P",
                                             "Toxin A/B", "H.Pylori", "Red Sub", "C.Diff Culture", "GDH", "PCR",
                                             "Gardia lambila"};
    for (int i = 0; i < 18; ++i) {
        chkFaecal[size_t(i)] = new QCheckBox(QLatin1String(captions[i]));
        chkFaecal[size_t(i)]->setObjectName(QStringLiteral("chkFaecal_%1").arg(i));
        connect(chkFaecal[size_t(i)], &QCheckBox::clicked, this, [this, i] { chkFaecal_Click(i); });
        // Fills two columns of nine, top to bottom: box 4 goes to row 4 of column 0, box 13 to row
        // 4 of column 1. Row 9 stays free for chkKCandS.
        fg->addWidget(chkFaecal[size_t(i)], i % 9, i / 9);
    }
    chkKCandS = new QCheckBox(QStringLiteral("K - C && S"));
    chkKCandS->setObjectName(QStringLiteral("chkKCandS"));
    connect(chkKCandS, &QCheckBox::clicked, this, [this] { chkKCandS_Click(); });
    fg->addWidget(chkKCandS, 9, 0);
    GrdMicroPanel = new FlexGrid;
    GrdMicroPanel->setObjectName(QStringLiteral("GrdMicroPanel"));
    connect(GrdMicroPanel, &FlexGrid::clicked, this, [this] { GrdMicroPanel_Click(GrdMicroPanel->mouseRow()); });
    middle->addWidget(urineSample);
    middle->addWidget(urine);
    middle->addWidget(faecal);
    middle->addWidget(GrdMicroPanel);
    top->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    cmdSave = new QPushButton(QStringLiteral("Save"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setToolTip(QStringLiteral("Save Changes"));
    cmdCancel = new QPushButton(QStringLiteral("Exit"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Exit Screen"));
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(UpDown1_up, &QToolButton::clicked, this, [this] {
        txtSampleID->setText(QString::number(TypedMicroNumber(txtSampleID->text()) + 1));
        loadNumber();
    });
    // Stepping down stops at 1: 5 becomes 4, while 1 or 0 becomes 1. The new number is only a
    // proposal until loadNumber accepts it; if the user chooses to stay, loadNumber puts the old
    // one back.
    connect(UpDown1_down, &QToolButton::clicked, this, [this] {
        const qint64 n = TypedMicroNumber(txtSampleID->text());
        txtSampleID->setText(QString::number(n > 1 ? n - 1 : 1));
        loadNumber();
    });
    // Another number: its orders are loaded; the same number keeps the ticks.
    onLostFocus(txtSampleID, [this] {
        if (txtSampleID->text() != m_loadedNumber)
            loadNumber();
    });
    cmdSave->setEnabled(false);

    m_orders = new EditRecord(this, QStringLiteral("Microbiology Orders"));
    for (QCheckBox* c : chkUrine)
        m_orders->watch(c, BoxRule::flag(), c->text());
    for (QRadioButton* o : optU)
        m_orders->watch(o, BoxRule::flag(), QStringLiteral("Urine Sample"));
    for (QCheckBox* c : chkFaecal)
        m_orders->watch(c, BoxRule::flag(), c->text());
    // The grid is not a single box that can be watched, so its ticks are handed over as one
    // string: panelTicks writes it and showPanelTicks reads it back. Both must keep the same row
    // order.
    m_orders->bindCustom(
        QStringLiteral("GrdMicroPanel"), [this] { return panelTicks(); },
        [this](const QString& ticks) { showPanelTicks(ticks); }, QString(), BoxRule::asTyped(),
        QStringLiteral("Panels"));
    leaveGuard().watch(m_orders);
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
}

// Clearing m_loaded makes the next show event load the number again instead of showing what was
// left from last time.
void frmMicroOrders::Form_Unload()
{
    m_loaded = false;
    m_orders->clear();
}

void frmMicroOrders::showEvent(QShowEvent* e)
{
    Screen::showEvent(e);
    // Loaded when the screen opens, not at every activation: a message box in
    // between must not drop unsaved ticks.
    if (!m_loaded) {
        // Set before the load, so that a show event arriving while loadNumber runs does not start
        // a second load.
        m_loaded = true;
        loadNumber();
    }
}

void frmMicroOrders::loadNumber()
{
    // Ticks not yet saved belong to the number loaded before: they are
    // asked about before another number's orders replace them.
    if (!leaveGuard().mayLeave()) {
        txtSampleID->setText(m_loadedNumber);
        return;
    }
    LoadDetails();
    LoadMicroPanel();
    // Taken only after both loads, so that the ticks they set count as the starting state and not
    // as changes by the user.
    m_orders->takeState();
}

// Gives one character per row below the header, so row 1 is at position 0. Three panels with only
// the second ticked give "010".
QString frmMicroOrders::panelTicks() const
{
    QString out;
    for (int row = 1; row < GrdMicroPanel->rows(); ++row)
        out += QLatin1Char(panelTicked(row) ? '1' : '0');
    return out;
}

// The reverse of panelTicks: row 3 takes its mark from position 2. It stops at the shorter of grid
// and string, and leaves a row without a test name unmarked.
void frmMicroOrders::showPanelTicks(const QString& ticks)
{
    for (int row = 1; row < GrdMicroPanel->rows() && row - 1 < ticks.size(); ++row)
        if (!GrdMicroPanel->textMatrix(row, 1).isEmpty())
            GrdMicroPanel->setTextMatrix(row, 2,
                                         QString::fromUtf8(ticks.at(row - 1) == QLatin1Char('1')
                                                               ? frmMicroOrdersFile::GreenTick
                                                               : frmMicroOrdersFile::RedCross));
}

bool frmMicroOrders::changed() const
{
    return m_orders->changed();
}

// Exit, Escape and the close box have passed the screen's guard.
bool frmMicroOrders::Form_QueryUnload()
{
    return true;
}

void frmMicroOrders::LoadDetails()
{
    trap(frmMicroOrdersFile::kModule, QStringLiteral("LoadDetails"), [&] {
        // From here on this is the number the ticks belong to. The focus handler compares the box
        // with it, and saveShown saves under it.
        m_loadedNumber = txtSampleID->text();
        const qint64 stored = StoredMicroNumber(txtSampleID->text());
        // A stored number of 0 means there is nothing to look up, so an empty read is used and the
        // faecal and urine ticks come out clear. The read is kept in m_read because a later save
        // needs it.
        m_read = stored == 0 ? MicroOrdersRead() : ReadMicroOrders(stored);
        const FaecalOrder order = m_read.faecalOrder();
        for (int i = 0; i < FaecalFlagCount; ++i)
            chkFaecal[size_t(i)]->setChecked(order.flags[size_t(i)]);
        chkKCandS->setChecked(order.flags[1] && order.flags[5] && order.flags[6]);
        for (QCheckBox* c : chkUrine)
            c->setChecked(false);
        for (QRadioButton* o : optU) {
            // Qt does not let the checked button of an exclusive group be unchecked by
            // setChecked(false). Exclusivity is lifted for that moment; otherwise the urine type
            // of the previous sample would stay selected.
            o->setAutoExclusive(false);
            o->setChecked(false);
            o->setAutoExclusive(true);
        }
        if (const std::optional<OrderPatient> p = LoadOrderPatient(stored)) {
            txtName->setText(p->name);
            txtDoB->setText(p->dob);
            txtChart->setText(p->chart);
            txtSex->setText(p->sex);
        } else {
            // Without this, the previous patient's details would stay beside a number that has no
            // patient.
            for (QLineEdit* e : {txtChart, txtName, txtDoB, txtSex})
                e->clear();
        }
        if (m_read.urineStored) {
            const UrineOrder urine = m_read.urineOrder();
            chkUrine[0]->setChecked(urine.cs);
            chkUrine[1]->setChecked(urine.pregnancy);
            chkUrine[2]->setChecked(urine.redSub);
        }
        // The stored site is matched in upper case, so "msu" selects MSU. A site that matches none
        // of the six captions leaves the group unselected.
        if (const auto site = LoadMicroSiteDetails(stored))
            for (QRadioButton* o : optU)
                if (o->text() == site->SiteDetails.toUpper())
                    o->setChecked(true);
        // Read back from the buttons and not from the stored site, so it compares like with like
        // against urineType at save time. An unmatched site therefore counts as empty here.
        m_urineTypeAtRead = urineType();
        cmdSave->setEnabled(false);
    });
}

void frmMicroOrders::LoadMicroPanel()
{
    trap(frmMicroOrdersFile::kModule, QStringLiteral("LoadMicroPanel"), [&] {
        GrdMicroPanel->setCols(3);
        // Starts with the header and one blank row. The panels are appended after the blank row,
        // which is then removed: four panels make 6 rows, then 5. With no panels the blank row
        // stays, and clicks on it are ignored because it has no name.
        GrdMicroPanel->setRows(2);
        GrdMicroPanel->setFixedRows(1);
        GrdMicroPanel->clear();
        GrdMicroPanel->setFormatString(QStringLiteral("|Test                 |    "));
        // Column 0 holds the hospital. It is hidden by its zero width but still needed, since
        // tickedPanels reads it back as part of the panel's identity.
        GrdMicroPanel->setColWidth(0, 0);
        GrdMicroPanel->setColWidth(1, 1800);
        GrdMicroPanel->setColWidth(2, 240);
        for (const MicroPanel& p : MicroPanelList())
            GrdMicroPanel->addItem(QStringList{p.hospital, p.name, QString::fromUtf8(frmMicroOrdersFile::RedCross)});
        if (GrdMicroPanel->rows() > 2)
            GrdMicroPanel->removeItem(1);
        // A request is matched by its code against the test name in column 1, and the first
        // matching row is ticked. A request that matches no row leaves no tick, and so is absent
        // from m_panelsAtRead too.
        for (const PanelRequest& r : PanelRequests(StoredMicroNumber(txtSampleID->text())))
            for (int row = 1; row < GrdMicroPanel->rows(); ++row)
                if (GrdMicroPanel->textMatrix(row, 1) == r.code) {
                    GrdMicroPanel->setTextMatrix(row, 2, QString::fromUtf8(frmMicroOrdersFile::GreenTick));
                    break;
                }
        m_panelsAtRead = tickedPanels();
        cmdSave->setEnabled(false);
    });
}

bool frmMicroOrders::panelTicked(int row) const
{
    return GrdMicroPanel->textMatrix(row, 2) == QString::fromUtf8(frmMicroOrdersFile::GreenTick);
}

// Flips the mark of one row. The header, a position outside the rows and the blank row are
// ignored. reloadKeepingTicks also calls this, so it must remain a plain toggle.
void frmMicroOrders::GrdMicroPanel_Click(int row)
{
    if (row < 1 || row >= GrdMicroPanel->rows() || GrdMicroPanel->textMatrix(row, 1).isEmpty())
        return;
    GrdMicroPanel->setTextMatrix(
        row, 2,
        QString::fromUtf8(GrdMicroPanel->textMatrix(row, 2) == QString::fromUtf8(frmMicroOrdersFile::RedCross)
                              ? frmMicroOrdersFile::GreenTick
                              : frmMicroOrdersFile::RedCross));
    cmdSave->setEnabled(true);
}

void frmMicroOrders::chkFaecal_Click(int index)
{
    Q_UNUSED(index);
    chkKCandS->setChecked(chkFaecal[0]->isChecked() && chkFaecal[5]->isChecked() && chkFaecal[6]->isChecked());
    // Box 0 brings boxes 1 to 4 with it. This runs after a click on whichever faecal box, so while
    // box 0 is ticked, clicking box 3 off puts its tick back.
    if (chkFaecal[0]->isChecked())
        for (int i = 1; i <= 4; ++i)
            chkFaecal[size_t(i)]->setChecked(true);
    cmdSave->setEnabled(true);
}

// Ticking this box ticks faecal boxes 0 to 6. Unticking it leaves them as they are.
void frmMicroOrders::chkKCandS_Click()
{
    if (chkKCandS->isChecked())
        for (int i = 0; i <= 6; ++i)
            chkFaecal[size_t(i)]->setChecked(true);
    cmdSave->setEnabled(true);
}

void frmMicroOrders::cmdSave_Click()
{
    saveShown();
}

// The caption of the selected button is the value that is saved; an empty string means no type is
// selected.
QString frmMicroOrders::urineType() const
{
    for (QRadioButton* o : optU)
        if (o->isChecked())
            return o->text();
    return {};
}

QList<MicroPanel> frmMicroOrders::tickedPanels() const
{
    QList<MicroPanel> out;
    for (int row = 1; row < GrdMicroPanel->rows(); ++row)
        if (panelTicked(row))
            out.append({GrdMicroPanel->textMatrix(row, 0), GrdMicroPanel->textMatrix(row, 1)});
    return out;
}

// After a save refused because another workstation changed the orders: the
// orders as stored now, with the user's own ticks on top, so that a second
// Save writes them over what is stored now.
void frmMicroOrders::reloadKeepingTicks()
{
    // Only boxes that differ from the last taken state are remembered, with the value the user
    // gave them. This must happen before LoadDetails overwrites them. The other boxes will show
    // what is stored now.
    QList<QPair<QAbstractButton*, bool>> typed;
    for (QCheckBox* b : chkUrine)
        if (m_orders->boxChanged(b))
            typed.append({b, b->isChecked()});
    for (QCheckBox* b : chkFaecal)
        if (m_orders->boxChanged(b))
            typed.append({b, b->isChecked()});
    for (QRadioButton* b : optU)
        if (m_orders->boxChanged(b))
            typed.append({b, b->isChecked()});
    const QList<MicroPanel> ticked = tickedPanels();
    // A copy is needed, because LoadMicroPanel replaces m_panelsAtRead with the panels stored now.
    const QList<MicroPanel> atRead = m_panelsAtRead;
    LoadDetails();
    LoadMicroPanel();
    // Taken before the user's ticks go back on, so that they still count as unsaved changes
    // against the fresh orders.
    m_orders->takeState();
    // For a change from MSU to CSU the list holds MSU off and CSU on. Unchecking MSU has no effect
    // while it is the selected button of the group, but checking CSU then deselects whichever
    // button was loaded.
    for (const auto& [box, on] : typed)
        box->setChecked(on);
    chkKCandS->setChecked(chkFaecal[1]->isChecked() && chkFaecal[5]->isChecked() && chkFaecal[6]->isChecked());
    const auto contains = [](const QList<MicroPanel>& list, const QString& hospital, const QString& name) {
        for (const MicroPanel& p : list)
            if (p.hospital == hospital && p.name == name)
                return true;
        return false;
    };
    for (int row = 1; row < GrdMicroPanel->rows(); ++row) {
        const QString hospital = GrdMicroPanel->textMatrix(row, 0), name = GrdMicroPanel->textMatrix(row, 1);
        const bool now = contains(ticked, hospital, name);
        // A row is flipped only if the user changed it and the reloaded mark differs from the
        // user's. If the user ticked A and another workstation ticked B, A is flipped on and B
        // stays ticked. If both ticked A, it is left alone, since a flip would remove it.
        if (now != contains(atRead, hospital, name) && now != panelTicked(row))
            GrdMicroPanel_Click(row);
    }
    // The loads disabled Save and the flips may have enabled it, so it is settled here. It stays
    // off when the stored orders already match the user's ticks.
    cmdSave->setEnabled(m_orders->changed());
}

// The ticks on show are the orders of the number loaded; a number typed over
// it and not yet taken is put back.
bool frmMicroOrders::saveShown()
{
    if (!m_loadedNumber.isEmpty())
        txtSampleID->setText(m_loadedNumber);
    // Orders are kept under a sample number, never under the offset alone.
    if (TypedMicroNumber(txtSampleID->text()) == 0) {
        iMsg(QStringLiteral("Must have Lab Number."), vbCritical);
        return false;
    }
    // A return inside the lambda leaves only the lambda, so these two flags carry a refusal out to
    // the final result.
    bool refused = false;
    bool changedElsewhere = false;
    const bool stored = trap(frmMicroOrdersFile::kModule, QStringLiteral("SaveDetails"), [&] {
        MicroOrderScreenSave s;
        s.typed = TypedMicroNumber(txtSampleID->text());
        s.urineType = urineType();
        s.urineTypeAtRead = m_urineTypeAtRead;
        // s.urine is filled only when at least one urine box is ticked. Its being unset is what
        // marks the absence of a urine order in the checks below.
        if (chkUrine[0]->isChecked() || chkUrine[1]->isChecked() || chkUrine[2]->isChecked())
            s.urine = UrineOrder{chkUrine[0]->isChecked(), chkUrine[1]->isChecked(), chkUrine[2]->isChecked()};
        for (int i = 0; i < FaecalFlagCount; ++i)
            s.faecal.flags[size_t(i)] = chkFaecal[size_t(i)]->isChecked();
        s.tickedPanels = tickedPanels();
        s.read = m_read;
        s.panelsAtRead = m_panelsAtRead;
        // A refusal text stops the save before SaveMicroOrders is called. The ticks are not
        // reloaded, so the user can correct them and save again.
        if (const QString refusal = MicroOrderRefusal(s); !refusal.isEmpty()) {
            iMsg(refusal, vbExclamation);
            refused = true;
            return;
        }
        try {
            SaveMicroOrders(s, UserName, Clock::now());
        } catch (const db::ChangedElsewhere& e) {
            changedElsewhere = true;
            iMsg(OrderChangedElsewhereText(e, txtSampleID->text()), vbExclamation);
            reloadKeepingTicks();
            return;
        }
        // What is stored now is on show (a tick the save could not store,
        // such as a faecal tick beside a urine order, is not kept).
        const bool both = s.urine && s.faecal.any();
        // An order is not cleared here: a stored order whose every tick was
        // taken off stays ordered, and the user is told so.
        QString kept;
        // Worked out before LoadDetails replaces m_read, which still holds the order as it was
        // before this save. Urine is looked at first, so faecal is named only when no urine test
        // was stored.
        if (!s.urine && !s.faecal.any()) {
            const UrineOrder u = m_read.urineOrder();
            if (u.cs || u.pregnancy || u.redSub)
                kept = QStringLiteral("urine");
            else if (m_read.faecalOrder().any())
                kept = QStringLiteral("faecal");
        }
        // Besides refreshing the ticks, the reload renews m_read and the values at read, so the
        // next save starts from what this one stored.
        LoadDetails();
        LoadMicroPanel();
        m_orders->takeState();
        cmdSave->setEnabled(false);
        // A sample takes a urine or a faecal order: the user learns which
        // ticks were not ordered.
        if (both)
            iMsg(QStringLiteral("Only the urine tests were ordered: a sample takes urine or faecal tests, not both."),
                 vbInformation);
        if (!kept.isEmpty())
            iMsg(QStringLiteral("The %1 tests stay ordered: an order is not cleared on this screen.").arg(kept),
                 vbInformation);
    });
    if (!stored)
        iMsg(QStringLiteral("The orders could not be saved."), vbExclamation);
    // True only when the orders were really written; a refusal, a change elsewhere or a trapped
    // error gives false.
    return stored && !refused && !changedElsewhere;
}

void frmMicroOrders::cmdCancel_Click()
{
    unload();
}

} // namespace qv

#include "moc_frmMicroOrders.cpp"
