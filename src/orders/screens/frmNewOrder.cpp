/*
 * Takes the test order of one sample: tests are picked by click, by panel or by a code, and saved
 * with the comments. A sample number passes the leave guard, then loadSample reads the stored
 * order and paints it. SampleID and m_sampleLoaded say which sample is on show; m_order holds the
 * state as loaded, against which unsaved changes are judged. A repaint that is not to count as a
 * change must end in takeState or go through reloadKeepingTyped. Both ways of saving use
 * saveShown, which gathers picks, change marks and comments for orders::SaveOrder.
 */
#include "orders/screens/frmNewOrder.h"
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "frame/core/CellsState.h"
#include "frame/core/SystemOptionUpdate.h"
#include "orders/screens/OrderControls.h"
#include "results/SampleNumber.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using orderui::button;

namespace {

namespace frmneworder {
const QString kModule = QStringLiteral("frmNewOrder");
// Whether the opening without a stored name display has offered to keep the
// one it chose: once a run, not at every opening after a No.
bool defaultDisplayOffered = false;
} // namespace frmneworder

// Gives the picked entries in list order, not in the order they were clicked, with the text
// exactly as listed. An empty result means nothing is picked.
QStringList selectedTexts(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            out << l->item(i)->text();
    return out;
}

// Replacing the entries drops the picks on them, so whoever refills a list for a shown sample has
// to select its orders again, as optDisplay_Click does through loadAllOrders.
void fill(QListWidget* l, const QStringList& entries)
{
    l->clear();
    l->addItems(entries);
    // Wide enough for its longest test name (the long names too), as far as
    // the screen has room: a name is not cut beside spare room.
    int widest = 0;
    for (const QString& e : entries)
        widest = std::max(widest, l->fontMetrics().horizontalAdvance(e));
    // With a widest name of 180 pixels, a frame of 1 and a scroll bar of 16 this gives 180 + 2 +
    // 16 + 12 = 210. A name of 300 gives 330, which the next line cuts to 250. The minimum width
    // can grow but not shrink, so a refill with shorter names keeps the wider list.
    const int need = widest + 2 * l->frameWidth() + l->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
    l->setMinimumWidth(std::max(l->minimumWidth(), std::min(need, 250)));
}

// Selects the first entry of each name (compared trimmed, without regard to case).
void selectNamed(QListWidget* l, const QStringList& names)
{
    // Picks are added to those already there, so a caller that wants just these names must clear
    // the list first. A name that is not listed is passed over silently.
    for (const QString& n : names)
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text().trimmed().compare(n.trimmed(), Qt::CaseInsensitive) == 0) {
                l->item(i)->setSelected(true);
                break;
            }
}

QGroupBox* frame(const QString& name, const QString& caption, const QList<QWidget*>& widgets)
{
    // The group box has no parent yet; adding it to the screen's layout gives it one. Its widgets
    // become its children through its own layout.
    auto* g = named(new QGroupBox(caption), name);
    auto* v = new QVBoxLayout(g);
    for (QWidget* w : widgets)
        v->addWidget(w);
    return g;
}

} // namespace

// Builds the screen in a fixed order: widgets, layout, starting choices, handlers, the order
// record with its guard, the event filter, and then the stored lists. Handlers work on m_order and
// the filled lists, so a step moved up may run before what it needs exists. Showing a sample is
// left to Form_Activate.
frmNewOrder::frmNewOrder(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Test Order"));

    tSampleID = named(new QLineEdit, QStringLiteral("tSampleID"));
    UpDown1 = named(new QSpinBox, QStringLiteral("UpDown1"));
    // The arrows reach 99999999. For a larger number that is typed and accepted, loadSample leaves
    // the arrows where they are.
    UpDown1->setRange(0, 99999999);
    UpDown1->setFixedWidth(20);
    tinput = named(new QLineEdit, QStringLiteral("tinput"));

    list(QStringLiteral("lstHaem"), &lstHaem);
    list(QStringLiteral("lstCoag"), &lstCoag);
    lblCoagAnalyserName = named(new QLabel, QStringLiteral("lblCoagAnalyserName"));
    list(QStringLiteral("LstHaePanel"), &LstHaePanel);
    list(QStringLiteral("lSerumPanel"), &lSerumPanel);
    list(QStringLiteral("lSerumTests"), &lSerumTests);
    list(QStringLiteral("lPlasmaPanel"), &lPlasmaPanel);
    list(QStringLiteral("lPlasmaTests"), &lPlasmaTests);
    list(QStringLiteral("lUrinePanel"), &lUrinePanel);
    list(QStringLiteral("lUrineTests"), &lUrineTests);
    list(QStringLiteral("lCSFTests"), &lCSFTests);
    list(QStringLiteral("lstFluid"), &lstFluid);
    list(QStringLiteral("lEndoPanel"), &lEndoPanel);
    list(QStringLiteral("lstEndoTests"), &lstEndoTests);
    list(QStringLiteral("lEndoPanelPlasma"), &lEndoPanelPlasma);
    list(QStringLiteral("lEndoTestsPlasma"), &lEndoTestsPlasma);
    list(QStringLiteral("lImmunoPanel"), &lImmunoPanel);
    list(QStringLiteral("lstImmunoTests"), &lstImmunoTests);

    optSerum = named(new QRadioButton(QStringLiteral("Serum")), QStringLiteral("optSerum"));
    optPlasma = named(new QRadioButton(QStringLiteral("Plasma")), QStringLiteral("optPlasma"));
    optLong = named(new QRadioButton(QStringLiteral("Long")), QStringLiteral("optLong"));
    optShort = named(new QRadioButton(QStringLiteral("Short")), QStringLiteral("optShort"));
    oSorF[0] = named(new QRadioButton(QStringLiteral("Random")), QStringLiteral("oSorF_0"));
    oSorF[1] = named(new QRadioButton(QStringLiteral("Fasting")), QStringLiteral("oSorF_1"));
    chkUrgent = named(new QCheckBox(QStringLiteral("Urgent")), QStringLiteral("chkUrgent"));
    chkADM = named(new QCheckBox(QStringLiteral("ADM")), QStringLiteral("chkADM"));
    chkGBottle = named(new QCheckBox(QStringLiteral("Glucose bottle is in use")), QStringLiteral("chkGBottle"));
    lAnalyserID = named(new QLabel(QStringLiteral("B")), QStringLiteral("lAnalyserID"));
    auto* ACLTop500 = named(new QLabel(QStringLiteral("ACL Top 500")), QStringLiteral("ACLTop500"));
    auto* Label13 = named(new QLabel(QStringLiteral("Extended IPU")), QStringLiteral("Label13"));
    txtBioComment = named(new QPlainTextEdit, QStringLiteral("txtBioComment"));
    txtImmComment = named(new QPlainTextEdit, QStringLiteral("txtImmComment_0"));
    bsave = named(new QPushButton(QStringLiteral("&Save")), QStringLiteral("bsave"));
    lblSaved = named(new QLabel, QStringLiteral("lblSaved"));
    bclear = named(new QPushButton(QStringLiteral("Cle&ar")), QStringLiteral("bclear"));
    bcancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bcancel"));
    pBar = named(new QProgressBar, QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setMaximumHeight(8);
    for (QPushButton* b : {bsave, bclear, bcancel})
        b->setAutoDefault(false);

    // Separate groups, so each pair of options is chosen on its own.
    auto group = [this](QRadioButton* a, QRadioButton* b) {
        auto* g = new QButtonGroup(this);
        g->addButton(a);
        g->addButton(b);
    };
    group(optSerum, optPlasma);
    group(optLong, optShort);
    group(oSorF[0], oSorF[1]);

    // Layout.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sample Number")));
    top->addWidget(tSampleID);
    top->addWidget(UpDown1);
    top->addWidget(new QLabel(QStringLiteral("Test Code")));
    top->addWidget(tinput);
    top->addWidget(chkUrgent);
    top->addWidget(chkADM);
    top->addWidget(lAnalyserID);
    top->addStretch();

    auto* grid = new QGridLayout;
    grid->addWidget(frame(QStringLiteral("fraHaem"), QStringLiteral("Haematology"), {lstHaem}), 0, 0);
    grid->addWidget(frame(QStringLiteral("fraCoag"), QString(), {ACLTop500, lblCoagAnalyserName, lstCoag}), 0, 1);
    grid->addWidget(frame(QStringLiteral("fraHae"), QString(), {Label13, LstHaePanel}), 0, 2);
    grid->addWidget(frame(QStringLiteral("fraSerum"), QStringLiteral("Serum"),
                          {lSerumPanel, lSerumTests, lPlasmaPanel, lPlasmaTests}),
                    1, 0);
    grid->addWidget(frame(QStringLiteral("fraUrine"), QStringLiteral("Urine"), {lUrinePanel, lUrineTests}), 1, 1);
    grid->addWidget(frame(QStringLiteral("fraCSF"), QStringLiteral("CSF"), {lCSFTests}), 1, 2);
    grid->addWidget(frame(QStringLiteral("fraFluid"), QStringLiteral("Fluids"), {lstFluid}), 1, 3);
    grid->addWidget(frame(QStringLiteral("fraEndo"), QStringLiteral("Endo"),
                          {lEndoPanel, lstEndoTests, lEndoPanelPlasma, lEndoTestsPlasma}),
                    0, 3);
    grid->addWidget(frame(QStringLiteral("fraImmuno"), QStringLiteral("Immuno"), {lImmunoPanel, lstImmunoTests}), 0, 4);

    auto* opts = new QVBoxLayout;
    opts->addWidget(frame(QStringLiteral("fraSampleType"), QString(), {optSerum, optPlasma}));
    opts->addWidget(frame(QStringLiteral("fraNames"), QStringLiteral("Test Names"), {optLong, optShort}));
    opts->addWidget(frame(QStringLiteral("fraFasting"), QString(), {oSorF[0], oSorF[1]}));
    opts->addWidget(chkGBottle);
    opts->addStretch();
    grid->addLayout(opts, 1, 4);

    auto* comments = new QHBoxLayout;
    comments->addWidget(frame(QStringLiteral("fraBioComment"), QStringLiteral("Biochemistry Comments"), {txtBioComment}));
    comments->addWidget(
        frame(QStringLiteral("fraImmComment"), QStringLiteral("Endocrinology Comments"), {txtImmComment}));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblSaved);
    buttons->addStretch();
    for (QPushButton* b : {bsave, bclear, bcancel})
        buttons->addWidget(b);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(grid, 1);
    root->addLayout(comments);
    root->addLayout(buttons);
    root->addWidget(pBar);
    setCancelButton(bcancel);

    // Load: Serum, Long and Random, the glucose bottle ticked.
    optSerum->setChecked(true);
    optLong->setChecked(true);
    oSorF[0]->setChecked(true);
    chkGBottle->setChecked(true);
    setGlucoseBottleLook();
    // Stays hidden unless Form_Activate finds the URGENT option on. Hidden or not, it is a watched
    // box of the order.
    chkUrgent->hide();

    // Handlers.
    connect(bsave, &QPushButton::clicked, this, [this] { bsave_Click(); });
    connect(bclear, &QPushButton::clicked, this, [this] { bclear_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(optSerum, &QRadioButton::clicked, this, [this] { optSampleType_Click(); });
    connect(optPlasma, &QRadioButton::clicked, this, [this] { optSampleType_Click(); });
    connect(optLong, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDisplay_Click(true);
    });
    connect(optShort, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDisplay_Click(false);
    });
    connect(chkGBottle, &QCheckBox::toggled, this, [this] { setGlucoseBottleLook(); });
    // Enter just moves the focus. The FocusOut this causes reaches eventFilter, which runs
    // tSampleID_LostFocus, so the number is checked and loaded by the same path as when the box is
    // left with Tab or the mouse.
    connect(tSampleID, &QLineEdit::returnPressed, this, [this] { tinput->setFocus(); });
    // textChanged also fires when code clears the box; m_emptying tells sampleBoxEmptied to leave
    // such a clearing alone.
    connect(tSampleID, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty())
            sampleBoxEmptied();
    });
    // Handles a step of the arrows. From 1200 up, v is 1201 while the box still reads 1200, so the
    // box takes 1201 and UpDown1_MouseUp loads it. When v already equals the number in the box
    // there is nothing to load.
    connect(UpDown1, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (v != tSampleID->text().trimmed().toLongLong()) {
            tSampleID->setText(QString::number(v));
            UpDown1_MouseUp();
        }
    });

    // itemClicked comes from the user's clicks, not from setSelected, so painting a stored order
    // leaves the marks alone. Code that picks tests itself has to set the mark, as
    // tinput_LostFocus does, or rely on the comparison in marksToSave.
    auto mark = [this](QListWidget* l, bool* flag) {
        connect(l, &QListWidget::itemClicked, this, [flag] { *flag = true; });
    };
    mark(lstCoag, &changes.coag);
    mark(lstHaem, &changes.haem);
    mark(LstHaePanel, &changes.hae);
    for (QListWidget* l : bioSideLists())
        mark(l, &changes.bio);
    // The idle count starts again on a click in a test list or a panel.
    for (QListWidget* l : bioSideLists())
        if (l != lstEndoTests)
            connect(l, &QListWidget::itemClicked, this, [this] { resetInactivity(); });
    connect(lstCoag, &QListWidget::itemClicked, this, [this] { resetInactivity(); });

    const std::pair<QListWidget*, std::pair<orders::PanelList, QListWidget*>> panels[] = {
        {lSerumPanel, {orders::PanelList::Serum, lSerumTests}},
        {lPlasmaPanel, {orders::PanelList::Plasma, lPlasmaTests}},
        {lUrinePanel, {orders::PanelList::Urine, lUrineTests}},
        {lEndoPanel, {orders::PanelList::EndSerum, lstEndoTests}},
        {lEndoPanelPlasma, {orders::PanelList::EndPlasma, lEndoTestsPlasma}},
        {lImmunoPanel, {orders::PanelList::Imm, lstImmunoTests}}};
    for (const auto& [p, target] : panels) {
        // Plain copies, because a structured binding cannot be captured by a lambda before C++20.
        // The handlers hold them by value and so do not depend on the local table.
        QListWidget* panelList = p;
        const orders::PanelList kind = target.first;
        QListWidget* tests = target.second;
        connect(panelList, &QListWidget::itemClicked, this,
                [this, panelList, kind, tests] { panelClicked(panelList, kind, tests); });
    }

    // The order as loaded: each department's picks, the fasting choice,
    // Urgent and the comments; every road off the sample passes the guard.
    m_order = new EditRecord(this, QStringLiteral("order"));
    // Ties one or more lists to a single named entry of the record, read by picksState and put
    // back by paintPicks. The names given below are looked up again in picksChanged, marksToSave
    // and lblCoagAnalyserName_Click, so a name changed here must change there too.
    const auto picks = [this](const QString& name, const QList<QListWidget*>& lists, const QString& label) {
        m_order->bindCustom(
            name, [this, lists] { return picksState(lists); }, [this, lists](const QString& st) { paintPicks(lists, st); },
            {}, BoxRule::asTyped(), label);
    };
    picks(QStringLiteral("coagPicks"), {lstCoag}, QStringLiteral("Coagulation tests"));
    picks(QStringLiteral("haemPicks"), {lstHaem}, QStringLiteral("Haematology tests"));
    picks(QStringLiteral("haePicks"), {LstHaePanel}, QStringLiteral("Extended Haematology panels"));
    picks(QStringLiteral("bioPicks"),
          {lSerumTests, lPlasmaTests, lUrineTests, lCSFTests, lstFluid, lstEndoTests, lEndoTestsPlasma, lstImmunoTests},
          QStringLiteral("Biochemistry tests"));
    // The pair of buttons is held as one flag: "1" is Fasting, "0" is Random. Putting a state back
    // checks the button of that index, and the button group clears the other.
    m_order->bindCustom(
        QStringLiteral("oSorF_1"), [this] { return oSorF[1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
        [this](const QString& st) { oSorF[st == QLatin1String("1") ? 1 : 0]->setChecked(true); }, {}, BoxRule::flag(),
        QStringLiteral("Fasting"));
    m_order->watch(chkUrgent, BoxRule::flag(), QStringLiteral("Urgent"));
    m_order->watch(txtBioComment, BoxRule::lines(), QStringLiteral("Biochemistry Comment"));
    m_order->watch(txtImmComment, BoxRule::lines(), QStringLiteral("Endocrinology Comment"));
    // A test code typed and not yet run (it runs when the box is left or
    // Enter is pressed) is asked about on every road, Escape included: Yes
    // runs it and saves the order, No empties the box.
    leaveGuard().watch(
        // (A code running, the Cancel word among them, is no longer typing.)
        QStringLiteral("The test code typed"), [this] { return !m_runningCode && !tinput->text().trimmed().isEmpty(); },
        [this] { tinput->clear(); },
        [this] {
            // The code typed may be the Cancel word, which closes the screen, so isUnloaded is
            // looked at before anything is saved. The guard gets false in that case, and also when
            // the save fails.
            tinput_LostFocus();
            return !isUnloaded() && saveForGuard();
        });
    leaveGuard().watch(m_order);
    leaveGuard().setSave([this] { return saveForGuard(); });
    leaveGuard().setQuestion(QStringLiteral("Save the changes to the order?"));

    for (QObject* o : {static_cast<QObject*>(tSampleID), static_cast<QObject*>(txtBioComment),
                       static_cast<QObject*>(txtImmComment), static_cast<QObject*>(lblCoagAnalyserName),
                       static_cast<QObject*>(lAnalyserID), static_cast<QObject*>(tinput)})
        o->installEventFilter(this);

    // Load.
    trap(frmneworder::kModule, QStringLiteral("Form_Load"), [&] {
        // Any setting other than "0" shows the ADM box; "0" is also the value asked for when
        // nothing is stored.
        const bool adm = GetOptionSetting(QStringLiteral("EnableADM"), QStringLiteral("0")).trimmed() != QLatin1String("0");
        chkADM->setChecked(false);
        chkADM->setVisible(adm);
        showSampleTypeLists();
        // FillLists sets m_lists, against which typed codes are matched later. The two name tables
        // serve selectPanelMembers, and m_barCodes serves tinput_LostFocus. An error on the way
        // ends the block, so the loads after it are not made.
        FillLists();
        m_immNames = orders::ReadNameTable(QStringLiteral("Imm"));
        m_endNames = orders::ReadNameTable(QStringLiteral("End"));
        FillCoagAnalyser();
        m_barCodes = orders::LoadBarCodes();
    });
    enableInactivityClose(pBar, 600);
}

// MultiSelection lets each click switch one entry without touching the others, so the picks of a
// list are built up one by one.
QListWidget* frmNewOrder::list(const QString& name, QListWidget** slot)
{
    auto* l = named(new QListWidget, name);
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    if (slot)
        *slot = l;
    return l;
}

// The lists whose clicks set the single mark changes.bio, panels and tests alike. Through allLists
// they are also cleared by ClearRequests and carried over by loadSample. A test list added here
// must be added to bioPicks in the constructor as well, or its picks are not compared for changes.
QList<QListWidget*> frmNewOrder::bioSideLists() const
{
    return {lSerumPanel, lSerumTests, lPlasmaPanel,   lPlasmaTests,     lUrinePanel,      lUrineTests,
            lCSFTests,   lstFluid,    lEndoPanel,     lstEndoTests,     lEndoPanelPlasma, lEndoTestsPlasma,
            lImmunoPanel, lstImmunoTests};
}

// loadSample stores picks by position in this result and reads them back by the same position, so
// the order has to be the same at each call.
QList<QListWidget*> frmNewOrder::allLists() const
{
    return QList<QListWidget*>{lstHaem, lstCoag, LstHaePanel} + bioSideLists();
}

// Hiding a list does not drop its picks. selection reads the serum and plasma lists alike, so a
// plasma test picked before switching to Serum is still part of the order.
void frmNewOrder::showSampleTypeLists()
{
    const bool serum = optSerum->isChecked();
    for (QWidget* w : {lSerumPanel, lSerumTests, lstEndoTests, lEndoPanel})
        w->setVisible(serum);
    for (QWidget* w : {lPlasmaPanel, lPlasmaTests, lEndoTestsPlasma, lEndoPanelPlasma})
        w->setVisible(!serum);
}

void frmNewOrder::setGlucoseBottleLook()
{
    const bool on = chkGBottle->isChecked();
    chkGBottle->setText(on ? QStringLiteral("Glucose bottle is in use") : QStringLiteral("Glucose bottle is NOT in use"));
    chkGBottle->setStyleSheet(on ? QString() : QStringLiteral("background-color: red"));
}

// Refills every list in the long or short names that optLong asks for. lstCoag and lstImmunoTests
// must keep the order of m_lists: CheckCodes answers with a position in m_lists.coag or
// m_lists.immTests, and tinput_LostFocus uses it as a row of the list on screen.
void frmNewOrder::FillLists()
{
    trap(frmneworder::kModule, QStringLiteral("FillLists"), [&] {
        m_lists = orders::ReadOrderLists(optLong->isChecked());
        fill(lstCoag, m_lists.coag);
        fill(lstHaem, orders::HaemEntries());
        // Has to follow the filling of lstHaem: before it there is no row at orders::Fbc, and item
        // would give null.
        if (ALWAYSREQUESTFBC())
            lstHaem->item(orders::Fbc)->setSelected(true);
        fill(LstHaePanel, m_lists.haePanels);
        fill(lSerumPanel, m_lists.serumPanels);
        fill(lPlasmaPanel, m_lists.plasmaPanels);
        fill(lUrinePanel, m_lists.urinePanels);
        fill(lImmunoPanel, m_lists.immPanels);
        fill(lEndoPanel, m_lists.endSerumPanels);
        fill(lEndoPanelPlasma, m_lists.endPlasmaPanels);
        fill(lSerumTests, m_lists.serumTests);
        fill(lPlasmaTests, m_lists.plasmaTests);
        fill(lUrineTests, m_lists.urineTests);
        fill(lstFluid, m_lists.fluidTests);
        fill(lCSFTests, m_lists.csfTests);
        fill(lstEndoTests, m_lists.endSerumTests);
        fill(lEndoTestsPlasma, m_lists.endPlasmaTests);
        fill(lstImmunoTests, m_lists.immTests);
        // The rows read for the former entries are no longer on show. FillKnownBioOrders sets
        // m_shown again when the sample's orders are selected anew.
        m_shown = {};
    });
}

void frmNewOrder::FillCoagAnalyser()
{
    trap(frmneworder::kModule, QStringLiteral("FillCoagAnalyser"), [&] {
        m_coagAnalysers = orders::CoagAnalyserNames();
        m_coagAnalyser = orders::CoagAnalyserShown(m_coagAnalysers);
        lblCoagAnalyserName->setText(m_coagAnalyser);
        lblCoagAnalyserName->setVisible(!m_coagAnalysers.isEmpty());
        // Form_Unload compares with this and hands it to StoreCoagAnalyser next to the new name,
        // which is how a choice made elsewhere in the meantime can be noticed.
        m_coagAnalyserOpened = m_coagAnalyser;
    });
}

void frmNewOrder::Form_Activate()
{
    // The work below belongs to the first activation after opening; done again, it would write
    // SampleID over a number being typed. Form_Unload resets the flag.
    if (m_activated)
        return;
    m_activated = true;
    trap(frmneworder::kModule, QStringLiteral("Form_Activate"), [&] {
        Set_Font(this, FONT());
        tSampleID->setText(SampleID);
        tSampleID->setFocus();
        if (URGENT())
            chkUrgent->show();
        if (!SampleID.trimmed().isEmpty()) {
            tinput->setFocus();
            // Called directly, so that a SampleID set before the opening is checked and loaded in
            // the same way as a typed one.
            tSampleID_LostFocus();
        }
        if (ALWAYSREQUESTFBC())
            lstHaem->item(orders::Fbc)->setSelected(true);
        // While this flag is set, optDisplay_Click does not ask about unsaved picks and SetDisplay
        // makes its offer at most once a run. On a new screen optLong is already checked, so a
        // stored "Long" causes no toggle; with another value optShort toggles and the lists are
        // filled again in short names.
        m_settingDisplay = true;
        if (LONGORSHORTBIONAMES() == QLatin1String("Long"))
            optLong->setChecked(true);
        else
            optShort->setChecked(true);
        m_settingDisplay = false;
        changes = {};
        if (GetOptionSetting(QStringLiteral("DisableGBottleDetection"), QStringLiteral("0")).trimmed()
            != QLatin1String("1"))
            chkGBottle->setChecked(true);
        // What the screen opened on is the order as loaded: a pick or a
        // comment typed from here on is a change.
        m_order->takeState();
    });
}

void frmNewOrder::Form_Unload()
{
    trap(frmneworder::kModule, QStringLiteral("Form_Unload"), [&] {
        m_activated = false;
        m_sampleLoaded = false;
        SampleID.clear();
        // The analyser the user stepped to is the next opening's; a screen
        // opened and left on the analyser it showed writes nothing.
        if (!m_coagAnalysers.isEmpty() && m_coagAnalyser != m_coagAnalyserOpened) {
            try {
                orders::StoreCoagAnalyser(m_coagAnalyser, m_coagAnalyserOpened);
            } catch (const db::ChangedElsewhere& e) {
                // The analyser chosen at another workstation meanwhile is not written over unseen.
                iMsg(ChangedElsewhereText(QStringLiteral("default coagulation analyser"), {}, e.columns()),
                     vbExclamation);
            }
        }
    });
}

// Handles what the widgets give no signal for: focus entering and leaving the two input boxes,
// clicks on the analyser labels, and single keys. Returning true swallows the event; whatever
// falls through goes on to Screen::eventFilter.
bool frmNewOrder::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == tSampleID) {
        if (e->type() == QEvent::FocusIn && tSampleID->text().isEmpty()) {
            // A fresh start for the next number; picks or typing made before
            // it are kept for it.
            const bool fresh = !m_order->changed();
            if (fresh)
                ClearRequests();
            // ClearRequests takes the FBC pick away with the rest, so it is set again after it. It
            // also comes before takeState, so that on a fresh start the pick is part of the
            // starting state and not a change.
            if (ALWAYSREQUESTFBC())
                lstHaem->item(orders::Fbc)->setSelected(true);
            if (fresh)
                m_order->takeState();
        } else if (e->type() == QEvent::FocusOut) {
            // Switching to another window or opening a popup menu also takes the focus, but the
            // user has not finished with the number then, and it must not be loaded half typed.
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                tSampleID_LostFocus();
        }
    } else if (watched == tinput) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Runs the code at once and swallows the key, so Enter goes no further.
                // tinput_LostFocus empties the box afterwards, so when the focus leaves later
                // there is no code to run a second time.
                tinput_LostFocus();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                tinput_LostFocus();
        }
    } else if ((watched == lblCoagAnalyserName || watched == lAnalyserID) && e->type() == QEvent::MouseButtonRelease) {
        if (watched == lblCoagAnalyserName)
            lblCoagAnalyserName_Click();
        else
            lAnalyserID->setText(lAnalyserID->text() == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A"));
        // The click has been dealt with. The second label just switches between A and B, and any
        // text other than "A" turns into "A".
        return true;
    } else if ((watched == txtBioComment || watched == txtImmComment) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto* box = static_cast<QPlainTextEdit*>(watched);
        if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
            if (box == txtBioComment)
                txtBioComment_KeyDown(k->key());
            else
                txtImmComment_KeyDown(k->key());
            return true;
        }
        // Characters below 32, such as Backspace, Tab and Enter, go through untouched. For the
        // others the filter's answer decides: 0 drops the key, a different character is inserted
        // in place of the one typed, and the same character is left to the box.
        if (!k->text().isEmpty() && k->text().at(0).unicode() >= 32) {
            const int kept = FilterKeyAscii(k->text().at(0).unicode(), 3, false);
            if (kept == 0)
                return true;
            if (kept != k->text().at(0).unicode()) {
                box->insertPlainText(QString(QChar(kept)));
                return true;
            }
        }
    }
    return Screen::eventFilter(watched, e);
}

// Checks the number when the box is left, asks the guard if another sample is on show, and then
// loads. An empty box is left alone here, since sampleBoxEmptied ran when the text went.
void frmNewOrder::tSampleID_LostFocus()
{
    trap(frmneworder::kModule, QStringLiteral("tSampleID_LostFocus"), [&] {
        const QString t = tSampleID->text().trimmed();
        if (t.isEmpty())
            return;
        // A sign, a fraction or a number beyond the largest sample would be
        // ordered for another sample than the one typed.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        const std::optional<qint64> n = digits.match(t).hasMatch() ? ParseSampleNumber(t) : std::nullopt;
        if (!n) {
            iMsg(QStringLiteral("Sample Id must be Numeric!"), vbOKOnly);
            // The refused text goes; the sample on show stays loaded.
            const QScopedValueRollback<bool> busy(m_emptying, true);
            // Without m_emptying this would run sampleBoxEmptied, which asks about unsaved changes
            // and then forgets the sample on show. The flag returns to its former value on leaving
            // the block.
            tSampleID->clear();
            tSampleID->setFocus();
            return;
        }
        // Leaving the box again on the sample shown: reading it again would
        // clear the change marks and put back the stored comments, so picks
        // and typing not yet saved would be lost.
        if (m_sampleLoaded && SampleID == QString::number(*n) && hasUnsavedChanges()) {
            tSampleID->setText(SampleID);
            return;
        }
        if (!leaveShownSample(*n)) {
            tSampleID->setText(SampleID);
            return;
        }
        // Leading zeros go here: "007" becomes "7", the plain form in which SampleID is kept and
        // compared.
        tSampleID->setText(QString::number(*n));
        loadSample();
    });
}

// The box already holds the new number when this runs, so the guard is asked about leaving for
// that one. On a refusal both the box and the arrows go back to SampleID, the arrows with their
// signals blocked so that the return is not taken for another step.
void frmNewOrder::UpDown1_MouseUp()
{
    trap(frmneworder::kModule, QStringLiteral("UpDown1_MouseUp"), [&] {
        if (!leaveShownSample(tSampleID->text().trimmed().toLongLong())) {
            tSampleID->setText(SampleID);
            const QSignalBlocker block(UpDown1);
            UpDown1->setValue(int(SampleID.toLongLong()));
            return;
        }
        ClearRequests();
        loadSample();
    });
}

// True means the caller may go on. The guard is asked when a sample is loaded and next is a
// different one: with 1200 on show, 1200 passes at once, while 1201 brings the question if
// something is unsaved.
bool frmNewOrder::leaveShownSample(qint64 next)
{
    if (!m_sampleLoaded || SampleID.trimmed().isEmpty() || SampleID == QString::number(next))
        return true;
    return leaveGuard().mayLeave();
}

// If the user chooses to stay, the number goes back into the box. Otherwise the sample, its picks
// and its comments are dropped together, so that nothing of the old order is left to be saved
// under the next number.
void frmNewOrder::sampleBoxEmptied()
{
    if (m_emptying)
        return;
    trap(frmneworder::kModule, QStringLiteral("tSampleID_Change"), [&] {
        if (m_sampleLoaded && !leaveGuard().mayLeave()) {
            // Staying on the shown sample: its number back in the box.
            const QScopedValueRollback<bool> busy(m_emptying, true);
            tSampleID->setText(SampleID);
            return;
        }
        forgetShownSample();
    });
}

// ClearRequests comes before takeState, so that the emptied screen becomes the state changes are
// judged from. Taken earlier, the old picks would be that state and the empty lists would count as
// a change.
void frmNewOrder::forgetShownSample()
{
    ClearRequests();
    m_shown = {};
    m_loadedComments = {};
    changes = {};
    SampleID.clear();
    m_sampleLoaded = false;
    leaveGuard().setQuestion(QStringLiteral("Save the changes to the order?"));
    m_order->takeState();
}

// The guard's way of saving. The sample stays on show, whereas bsave_Click moves on to the next
// number. True tells the guard that the order is stored and the road off the sample is open.
bool frmNewOrder::saveForGuard()
{
    if (!m_sampleLoaded || SampleID.trimmed().isEmpty()) {
        iMsg(QStringLiteral("Sample Number Required."), vbCritical + vbOKOnly);
        return false;
    }
    orders::SaveOutcome outcome;
    if (!SaveOrTell(frmneworder::kModule, QStringLiteral("bsave_Click"), QStringLiteral("order"), SampleID,
                    [&] { outcome = saveShown(SampleID.toLongLong()); }, [this] { refreshComments(); }, {m_order}))
        return false;
    if (!outcome.ok()) {
        iMsg(outcome.message(), vbExclamation + vbOKOnly);
        // An outcome that is not ok but names no failed department is told to the user and still
        // counts as saved. With a failed department the marks and m_order are left as they were,
        // so the picks remain unsaved changes.
        if (!outcome.failedDepartments.isEmpty())
            return false;
    }
    lblSaved->setText(QStringLiteral("Sample %1: order saved.").arg(SampleID));
    // What is on show is now what is stored.
    changes = {};
    m_order->takeState();
    return true;
}

bool frmNewOrder::hasUnsavedChanges() const
{
    return m_order->changed();
}

// Covers the picks and the fasting choice, but not Urgent or the comments: refilling the lists
// loses picks, while typed comments are kept by reloadKeepingTyped.
bool frmNewOrder::picksChanged() const
{
    for (const char* name : {"coagPicks", "haemPicks", "haePicks", "bioPicks", "oSorF_1"})
        if (BoxNamedChanged(*m_order, QString::fromLatin1(name)))
            return true;
    return false;
}

// Joins two sources. A click sets a mark in changes, even when a second click puts the pick back;
// the comparison with m_order finds picks that changed without a click. Clear on a loaded sample
// with a coagulation test leaves changes.coag false, yet coagPicks now differs, so m.coag becomes
// true and the removal is handed to SaveOrder.
orders::ChangeMarks frmNewOrder::marksToSave() const
{
    orders::ChangeMarks m = changes;
    m.coag = m.coag || BoxNamedChanged(*m_order, QStringLiteral("coagPicks"));
    m.haem = m.haem || BoxNamedChanged(*m_order, QStringLiteral("haemPicks"));
    m.hae = m.hae || BoxNamedChanged(*m_order, QStringLiteral("haePicks"));
    // The fasting choice counts with biochemistry, since it is read with the biochemistry orders
    // in FillKnownBioOrders.
    m.bio = m.bio || BoxNamedChanged(*m_order, QStringLiteral("bioPicks"))
            || BoxNamedChanged(*m_order, QStringLiteral("oSorF_1"));
    return m;
}

// Walks lists and rows in order, so the same picks give the same state however they were clicked.
// Glucose picked in lSerumTests becomes the pair lSerumTests and Glucose; the list name keeps it
// apart from a Glucose in lPlasmaTests.
QString frmNewOrder::picksState(const QList<QListWidget*>& lists) const
{
    // Each pick by its list and its name as listed, whole: a name stored with
    // a line end stays one pick.
    QList<QStringList> out;
    for (const QListWidget* l : lists)
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected())
                out << QStringList{l->objectName(), l->item(i)->text()};
    return CellsState(out);
}

// Undoes picksState: clears the lists, then picks the first entry with exactly the stored text in
// the list of that name. A pair whose entry is no longer listed, as may happen after a change from
// long to short names, is passed over.
void frmNewOrder::paintPicks(const QList<QListWidget*>& lists, const QString& state)
{
    for (QListWidget* l : lists)
        l->clearSelection();
    for (const QStringList& pick : CellsOfState(state)) {
        for (QListWidget* l : lists)
            if (pick.size() == 2 && l->objectName() == pick[0])
                for (int i = 0; i < l->count(); ++i)
                    if (l->item(i)->text() == pick[1]) {
                        l->item(i)->setSelected(true);
                        break;
                    }
    }
}

orders::SaveOutcome frmNewOrder::saveShown(qint64 sample)
{
    const orders::OrderSelection s = selection(sample);
    // The comment rows as loaded: a changed box is written over the comment
    // it showed, an untouched one not at all.
    orders::OrderComments comments = m_loadedComments;
    // The fields are set on a copy, so m_loadedComments still holds the comments as read if the
    // save fails and is tried again.
    comments.fromLoad = true;
    comments.bio = txtBioComment->toPlainText();
    comments.end = txtImmComment->toPlainText();
    comments.bioChanged = m_order->boxChanged(txtBioComment);
    comments.endChanged = m_order->boxChanged(txtImmComment);
    return orders::SaveOrder(s, marksToSave(), &comments, sample);
}

// Reads the stored order of the number in the box and makes it the state that changes are judged
// from. Callers ask the guard first, as the old picks are gone afterwards. SampleID is set at the
// start because the FillKnown methods and LoadComments read by it.
void frmNewOrder::loadSample()
{
    const qint64 sample = tSampleID->text().trimmed().toLongLong();
    SampleID = QString::number(sample);
    {
        const QSignalBlocker block(UpDown1);
        if (sample <= UpDown1->maximum())
            UpDown1->setValue(int(sample));
    }
    const auto paint = [&] {
        ClearRequests();
        if (URGENT() && orders::SampleIsUrgent(sample))
            chkUrgent->setChecked(true);
        loadAllOrders();
        LoadComments();
    };
    // Picks and typing made before any sample was shown belong to no sample:
    // they go onto this one only when the user says so, added to its order
    // as stored (its own picks and comment stay on show) as changes still to
    // be saved, never as what it holds. Otherwise the guard has already asked.
    const bool carry = !m_sampleLoaded && m_order->changed()
                       && iMsg(QStringLiteral("Tests were picked or comments typed before a sample was chosen. Add "
                                              "them to the order of sample %1? (No shows its order as stored.)")
                                   .arg(SampleID),
                               vbQuestion + vbYesNo)
                              == vbYes;
    // Picks are remembered as row numbers. That holds because paint changes selections and not
    // entries, so a row means the same test before and after it.
    QList<QList<int>> picked;
    for (QListWidget* l : allLists()) {
        picked.append(QList<int>());
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected())
                picked.last().append(i);
    }
    const QString bioTyped = txtBioComment->toPlainText();
    const QString endTyped = txtImmComment->toPlainText();
    const bool urgentTyped = chkUrgent->isChecked();
    // takeState has to come between painting and carrying over. The stored order becomes the
    // state, and what is added after it shows as a change; added before, the carried picks would
    // pass for stored ones and not be saved.
    paint();
    m_order->takeState();
    if (carry) {
        const QList<QListWidget*> lists = allLists();
        for (qsizetype k = 0; k < lists.size(); ++k)
            for (const int i : picked[k])
                if (i < lists[k]->count())
                    lists[k]->item(i)->setSelected(true);
        // Typed text goes under the stored comment: stored "A" and typed "B" give two lines, A and
        // then B. Blank typing leaves the stored comment as it is.
        const auto addTo = [](QPlainTextEdit* box, const QString& typed) {
            if (typed.trimmed().isEmpty())
                return;
            const QString stored = box->toPlainText();
            box->setPlainText(stored.isEmpty() ? typed : stored + QLatin1Char('\n') + typed);
        };
        addTo(txtBioComment, bioTyped);
        addTo(txtImmComment, endTyped);
        if (urgentTyped)
            chkUrgent->setChecked(true);
    }
    // Dropping the click marks loses nothing that was carried over: those picks were added after
    // takeState, so marksToSave finds them by comparison.
    changes = {};
    m_sampleLoaded = true;
    leaveGuard().setQuestion(QStringLiteral("Save the changes to the order of sample %1?").arg(SampleID));
}

// Selects the stored orders of SampleID in the lists as they stand, so the lists must be filled
// first. The biochemistry part adds to what is picked and relies on emptied lists; the other three
// replace the picks themselves.
void frmNewOrder::loadAllOrders()
{
    FillKnownBioOrders();
    FillKnownCoagOrders();
    FillKnownHaemOrders();
    FillKnownHaeOrders();
}

void frmNewOrder::FillKnownBioOrders()
{
    const orders::KnownBioOrders k =
        orders::LoadKnownBioOrders(SampleID.toLongLong(), optLong->isChecked(), m_lists);
    oSorF[k.fasting ? 1 : 0]->setChecked(true);
    selectNamed(lSerumTests, k.serum);
    selectNamed(lPlasmaTests, k.plasma);
    selectNamed(lUrineTests, k.urine);
    selectNamed(lstFluid, k.fluid);
    selectNamed(lCSFTests, k.csf);
    selectNamed(lstImmunoTests, k.imm);
    selectNamed(lstEndoTests, k.endSerum);
    selectNamed(lEndoTestsPlasma, k.endPlasma);
    // Kept for the save: selection hands these rows on as s.shown when the sample saved is the one
    // on show.
    m_shown = k.shown;
}

void frmNewOrder::FillKnownHaemOrders()
{
    const auto h = orders::LoadKnownHaemOrders(SampleID.toLongLong());
    // Sets each row on or off, so older picks go without a clearing first. The bound is tested
    // before h is read, and a row past HaemItemCount ends up unpicked.
    for (int i = 0; i < lstHaem->count(); ++i)
        lstHaem->item(i)->setSelected(i < orders::HaemItemCount && h[size_t(i)]);
}

void frmNewOrder::FillKnownCoagOrders()
{
    lstCoag->clearSelection();
    // The orders are read for the analyser on show, so a change of analyser has to run this again,
    // as lblCoagAnalyserName_Click does.
    selectNamed(lstCoag, orders::LoadKnownCoagOrders(SampleID.toLongLong(), m_coagAnalyser));
}

void frmNewOrder::FillKnownHaeOrders()
{
    LstHaePanel->clearSelection();
    // Codes are compared exactly, case and spaces included, unlike the names that go through
    // selectNamed. A code without an entry is passed over.
    for (const QString& code : orders::LoadKnownHaeOrders(SampleID.toLongLong()))
        for (int i = 0; i < LstHaePanel->count(); ++i)
            if (LstHaePanel->item(i)->text() == code) {
                LstHaePanel->item(i)->setSelected(true);
                break;
            }
}

void frmNewOrder::LoadComments()
{
    m_loadedComments = orders::LoadOrderComments(SampleID.toLongLong());
    paintComments();
}

void frmNewOrder::paintComments()
{
    // Shown whole, as stored, with the box's line ends.
    const auto shown = [](const std::optional<db::Row>& r) {
        // A sample without a stored comment row gets an empty box, which also wipes the comment of
        // the sample shown before.
        return r ? ShownLines((*r)["Comment"].toString()) : QString();
    };
    txtBioComment->setPlainText(shown(m_loadedComments.bioRow));
    txtImmComment->setPlainText(shown(m_loadedComments.endRow));
}

void frmNewOrder::refreshComments()
{
    // After a refusal: the stored comments under the typed ones.
    trap(frmneworder::kModule, QStringLiteral("LoadComments"), [&] {
        // The fresh rows replace m_loadedComments, so the next save is made over the comments
        // stored now. During the reload the boxes first go back to their loaded state and then
        // take the stored text, before the typed text is put over it.
        m_loadedComments = orders::LoadOrderComments(SampleID.toLongLong());
        m_order->reloadKeepingTyped(db::Row(), true, [this] {
            m_order->revert();
            paintComments();
        });
    });
}

// Empties Urgent, the picks and the comments; Random or Fasting, the sample type, ADM and the
// glucose bottle stay as chosen. The state in m_order and the click marks are not touched, so a
// caller that means a fresh start has to reset them itself.
void frmNewOrder::ClearRequests()
{
    chkUrgent->setChecked(false);
    for (QListWidget* l : allLists())
        l->clearSelection();
    txtBioComment->clear();
    txtImmComment->clear();
}

// Clearing a loaded sample stores nothing by itself. As takeState is not called, the emptied picks
// and comments count as unsaved changes, to be saved or given up like others.
void frmNewOrder::bclear_Click()
{
    resetInactivity();
    ClearRequests();
}

// Offers to make the chosen names the stored default. The lists change to those names whatever the
// answer, because optDisplay_Click goes on after this returns; a No just leaves the default as it
// was.
void frmNewOrder::SetDisplay(const QString& choice)
{
    trap(frmneworder::kModule, QStringLiteral("SetDisplay"), [&] {
        if (LONGORSHORTBIONAMES() == choice)
            return;
        // During Form_Activate the choice is the program's own. With no default stored it chooses
        // "Short", which differs from the default held, so the first opening asks and later ones
        // in the same run do not.
        if (m_settingDisplay) {
            if (frmneworder::defaultDisplayOffered)
                return;
            frmneworder::defaultDisplayOffered = true;
        }
        if (iMsg(QStringLiteral("Do you want to reset the Default Display to ") + choice + QStringLiteral(" Names?"),
                 vbQuestion + vbYesNo)
            != vbYes)
            return;
        // The refusal is caught inside the write, so writeOrTell does not see it as a failure. The
        // flag keeps the new choice from being taken as the default when it was not stored.
        bool refused = false;
        if (!writeOrTell(frmneworder::kModule, QStringLiteral("SetDisplay"), QStringLiteral("Reset the Default Display"), [&] {
                try {
                    // Over the default this program holds: one reset at another
                    // workstation meanwhile is not written over unseen.
                    SaveShownOptionSetting(QStringLiteral("LongOrShortBioNames"), choice, LONGORSHORTBIONAMES());
                } catch (const db::ChangedElsewhere& e) {
                    iMsg(ChangedElsewhereText(QStringLiteral("default display"), {}, e.columns()), vbExclamation);
                    // The default stored now is taken as read: asked again, the reset writes knowingly.
                    LONGORSHORTBIONAMES.setAll(GetOptionSetting(QStringLiteral("LongOrShortBioNames"), QString()));
                    refused = true;
                }
            }))
            return;
        if (refused)
            return;
        // Reached after the write went through, so the default held by the program does not run
        // ahead of the stored one.
        LONGORSHORTBIONAMES.setAll(choice);
    });
}

// The flag belongs to the whole run of the program, not to one screen object, so it needs this way
// back before another opening may make the offer.
void frmNewOrder::offerDefaultDisplayAgain()
{
    frmneworder::defaultDisplayOffered = false;
}

void frmNewOrder::optDisplay_Click(bool longNames)
{
    trap(frmneworder::kModule, QStringLiteral("optLong_Click"), [&] {
        // The lists are filled afresh under the other names: picks not yet
        // saved are asked about first.
        if (!m_settingDisplay && picksChanged() && !leaveGuard().mayLeave()) {
            // Puts the other button back without running this method again. Both are blocked,
            // since checking one unchecks the other and each has a toggled handler.
            const QSignalBlocker a(optLong), b(optShort);
            (longNames ? optShort : optLong)->setChecked(true);
            return;
        }
        SetDisplay(longNames ? QStringLiteral("Long") : QStringLiteral("Short"));
        // Every list was filled afresh: the sample's orders of every
        // department are shown again, so a save does not drop them; typed
        // comments stay.
        m_order->reloadKeepingTyped(db::Row(), true, [&] {
            // The lists are refilled before the orders are selected, because a refill drops the
            // picks. With no sample on show there are no stored orders to select.
            m_order->revert();
            FillLists();
            if (!SampleID.trimmed().isEmpty())
                loadAllOrders();
        });
    });
}

// Connected to clicked and not to toggled, so it runs for the user's choice and not when code
// checks a button; the constructor calls showSampleTypeLists itself for that reason.
void frmNewOrder::optSampleType_Click()
{
    showSampleTypeLists();
    chkGBottle->show();
}

// Picks the tests that belong to the clicked panel. selectPanelMembers adds picks and takes none
// away, so tests picked one by one stay.
void frmNewOrder::panelClicked(QListWidget* panels, orders::PanelList kind, QListWidget* tests)
{
    trap(frmneworder::kModule, panels->objectName() + QStringLiteral("_Click"), [&] {
        resetInactivity();
        changes.bio = true;
        if (QListWidgetItem* it = panels->currentItem())
            selectPanelMembers(panels, it->text(), kind, tests);
    });
}

// EntriesForMembers answers with positions in entries, which are also rows of tests because
// entries is built row by row. A panel with members at rows 2 and 5 picks those two and gives
// true; one whose members are not listed picks nothing and gives false.
bool frmNewOrder::selectPanelMembers(QListWidget* panels, const QString& panel, orders::PanelList kind,
                                     QListWidget* tests)
{
    QStringList entries;
    for (int i = 0; i < tests->count(); ++i)
        entries << tests->item(i)->text();
    const QList<int> rows = orders::EntriesForMembers(kind, entries, orders::PanelMembers(kind, panel),
                                                      optLong->isChecked(), m_immNames, m_endNames);
    for (int r : rows)
        tests->item(r)->setSelected(true);
    return !rows.isEmpty();
}

namespace {

// The first entry of the list whose text is the name, compared without regard to case.
QListWidgetItem* firstEntryNamed(QListWidget* l, const QString& name)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return l->item(i);
    return nullptr;
}

// Takes null and does nothing, because a name or a position may match no entry: firstEntryNamed
// and QListWidget::item both give null then.
void toggle(QListWidgetItem* it)
{
    if (it)
        it->setSelected(!it->isSelected());
}

} // namespace

// Runs the code in the box on Enter or when the box is left. Control words, coagulation and
// immunology tests are checked first, against lists already in memory; a code found in none of
// them goes to CheckLater and on to runLaterCheck. For a single test the code works as a switch:
// given twice, it takes the test off again.
void frmNewOrder::tinput_LostFocus()
{
    // Moving the focus back to the box below must not run the code again.
    if (m_runningCode)
        return;
    const QString code = orders::ScannedCode(tinput->text());
    if (code.isEmpty())
        return;
    m_runningCode = true;
    // The Save and Cancel words can close the screen, and it may be deleted with that. The pointer
    // turns null then, and the method returns without touching a member.
    QPointer<frmNewOrder> alive(this);
    trap(frmneworder::kModule, QStringLiteral("tinput_LostFocus"), [&] {
        const orders::CodeAction a = orders::CheckCodes(m_barCodes, code, m_lists.coag, m_lists.immTests);
        switch (a.kind) {
        case orders::CodeAction::Control:
            runControl(a.control);
            break;
        case orders::CodeAction::Coag:
            toggle(lstCoag->item(a.entry));
            changes.coag = true;
            break;
        case orders::CodeAction::Immuno:
            toggle(lstImmunoTests->item(a.entry));
            changes.bio = true;
            break;
        default:
            changes.bio = true;
            runLaterCheck(orders::CheckLater(code, optLong->isChecked()));
            break;
        }
    });
    if (!alive)
        return;
    m_runningCode = false;
    if (isUnloaded())
        return;
    // Emptied before the focus comes back, so the same code is not run twice and the next one can
    // be entered straight away.
    tinput->clear();
    if (tinput->isVisible())
        tinput->setFocus();
}

// Words for haematology tests fall to the default, which switches the entry that HaemEntryFor
// gives. A control word added to the enum without a case of its own would land there too and mark
// haematology as changed.
void frmNewOrder::runControl(orders::ControlWord w)
{
    using orders::ControlWord;
    switch (w) {
    case ControlWord::Save: bsave_Click(); break;
    case ControlWord::Cancel: unload(); break;
    case ControlWord::Clear: ClearRequests(); break;
    case ControlWord::Random: oSorF[0]->setChecked(true); break;
    case ControlWord::Fasting: oSorF[1]->setChecked(true); break;
    case ControlWord::AnalyserA: lAnalyserID->setText(QStringLiteral("A")); break;
    case ControlWord::AnalyserB: lAnalyserID->setText(QStringLiteral("B")); break;
    case ControlWord::Adm: chkADM->setChecked(!chkADM->isChecked()); break;
    case ControlWord::Glucose: chkGBottle->setChecked(!chkGBottle->isChecked()); break;
    case ControlWord::Other: break;
    default:
        toggle(firstEntryNamed(lstHaem, orders::HaemEntryFor(w)));
        changes.haem = true;
        break;
    }
}

// Acts on the kinds Test and Panels; any other kind leaves the picks as they are. The last branch
// of each choice has no condition of its own: a test check not named goes to the CSF list, and a
// panel check not named goes to immunology.
void frmNewOrder::runLaterCheck(const orders::CodeAction& a)
{
    using orders::CodeCheck;
    if (a.kind == orders::CodeAction::Test) {
        QListWidget* l = a.check == CodeCheck::Serum    ? lSerumTests
                         : a.check == CodeCheck::Plasma ? lPlasmaTests
                         : a.check == CodeCheck::ESerum ? lstEndoTests
                         : a.check == CodeCheck::Urine  ? lUrineTests
                                                        : lCSFTests;
        toggle(firstEntryNamed(l, a.names.value(0)));
        return;
    }
    if (a.kind != orders::CodeAction::Panels)
        return;
    struct Target {
        QListWidget* panels;
        orders::PanelList kind;
        QListWidget* tests;
    };
    const Target t = a.check == CodeCheck::SerumPanel    ? Target{lSerumPanel, orders::PanelList::Serum, lSerumTests}
                     : a.check == CodeCheck::PlasmaPanel ? Target{lPlasmaPanel, orders::PanelList::Plasma, lPlasmaTests}
                     : a.check == CodeCheck::ESerumPanel ? Target{lEndoPanel, orders::PanelList::EndSerum, lstEndoTests}
                     : a.check == CodeCheck::EPlasmaPanel
                         ? Target{lEndoPanelPlasma, orders::PanelList::EndPlasma, lEndoTestsPlasma}
                     : a.check == CodeCheck::UrinePanel ? Target{lUrinePanel, orders::PanelList::Urine, lUrineTests}
                                                        : Target{lImmunoPanel, orders::PanelList::Imm, lstImmunoTests};
    // A panel switched on picks its member tests as well. Switched off, the panel alone is
    // unpicked and the member tests stay.
    for (const QString& panel : a.names) {
        QListWidgetItem* it = firstEntryNamed(t.panels, panel);
        toggle(it);
        if (it && it->isSelected())
            selectPanelMembers(t.panels, panel, t.kind, t.tests);
    }
}

void frmNewOrder::lblCoagAnalyserName_Click()
{
    trap(frmneworder::kModule, QStringLiteral("lblCoagAnalyserName_Click"), [&] {
        // Another analyser's orders replace the coagulation picks.
        if (BoxNamedChanged(*m_order, QStringLiteral("coagPicks")) && !leaveGuard().mayLeave())
            return;
        // The new name is held in m_coagAnalyser, from which it goes into the saved order and
        // decides which coagulation orders are read. The stored default is not written until
        // Form_Unload.
        m_coagAnalyser = orders::NextCoagAnalyser(m_coagAnalysers, m_coagAnalyser);
        lblCoagAnalyserName->setText(m_coagAnalyser);
        m_order->reloadKeepingTyped(db::Row(), true, [&] {
            m_order->revert();
            FillKnownCoagOrders();
        });
    });
}

// Gathers the screen into one value for SaveOrder without changing anything. The tests are given
// by their names as listed, so longNames goes along to tell which kind of names these are.
orders::OrderSelection frmNewOrder::selection(qint64 sample) const
{
    orders::OrderSelection s;
    s.sample = sample;
    s.longNames = optLong->isChecked();
    s.serum = optSerum->isChecked();
    s.fasting = oSorF[1]->isChecked();
    s.urgent = chkUrgent->isChecked();
    s.adm = chkADM->isChecked();
    s.glucoseBottle = chkGBottle->isChecked();
    s.serumTests = selectedTexts(lSerumTests);
    s.plasmaTests = selectedTexts(lPlasmaTests);
    s.urineTests = selectedTexts(lUrineTests);
    s.csfTests = selectedTexts(lCSFTests);
    s.fluidTests = selectedTexts(lstFluid);
    s.endSerumTests = selectedTexts(lstEndoTests);
    s.endPlasmaTests = selectedTexts(lEndoTestsPlasma);
    s.immTests = selectedTexts(lstImmunoTests);
    s.coagTests = selectedTexts(lstCoag);
    s.coagAnalyser = m_coagAnalyser;
    // Stops at the end of the list or at HaemItemCount, whichever comes first, so neither the list
    // nor the flags are used past their end.
    for (int i = 0; i < lstHaem->count() && i < orders::HaemItemCount; ++i)
        s.haem[size_t(i)] = lstHaem->item(i)->isSelected();
    s.haePanels = selectedTexts(LstHaePanel);
    // Rows shown for another sample are not this one's.
    if (QString::number(s.sample) == SampleID)
        s.shown = m_shown;
    return s;
}

// Saves the order and then either stays or moves on. A failed write or a failed department keeps
// the order on show; otherwise the screen is emptied and the next number offered, or the screen
// closes if FromEdit is set.
void frmNewOrder::bsave_Click()
{
    trap(frmneworder::kModule, QStringLiteral("bsave_Click"), [&] {
        resetInactivity();
        if (tSampleID->text().trimmed().isEmpty()) {
            iMsg(QStringLiteral("Sample Number Required."), vbCritical + vbOKOnly);
            return;
        }
        const qint64 typed = tSampleID->text().trimmed().toLongLong();
        if (SampleID.trimmed().isEmpty())
            SampleID = QString::number(typed);
        // The comments are the shown sample's, stored with the order.
        tSampleID->setText(SampleID);
        orders::SaveOutcome outcome;
        if (!SaveOrTell(frmneworder::kModule, QStringLiteral("bsave_Click"), QStringLiteral("order"), SampleID,
                        [&] { outcome = saveShown(typed); }, [this] { refreshComments(); }, {m_order}))
            return;
        if (!outcome.ok())
            iMsg(outcome.message(), vbExclamation + vbOKOnly);
        // A department that could not be saved keeps its picks on show with
        // the sample, to be saved again; moving on would drop them.
        if (!outcome.failedDepartments.isEmpty()) {
            lblSaved->setText(QStringLiteral("Sample %1: order not saved in full.").arg(SampleID));
            return;
        }
        // The screen moves on to the next number: the line says what the
        // save did, so the user need not go back to see.
        lblSaved->setText(outcome.ok() ? QStringLiteral("Sample %1: order saved.").arg(SampleID)
                                       : QStringLiteral("Sample %1: order saved in part.").arg(SampleID));
        ClearRequests();
        m_shown = {};
        m_loadedComments = {};
        changes = {};
        // Comes after ClearRequests for the same reason as in forgetShownSample: the emptied
        // screen is the new starting state, and leaving it brings no question about the order.
        m_order->takeState();
        leaveGuard().setQuestion(QStringLiteral("Save the changes to the order?"));
        // Nothing is loaded for the number offered until the box is left: a
        // change of name display or analyser must not bring back the saved
        // sample's orders under it.
        SampleID.clear();
        m_sampleLoaded = false;
        // After sample 1200 the box reads 1201, selected so that typing replaces it. The box goes
        // from one number to another without being empty, so sampleBoxEmptied does not run.
        tSampleID->setText(QString::number(typed + 1));
        tSampleID->selectAll();
        // The flag serves one save: it is put down before closing, so the next opening moves on
        // from sample to sample as usual. By this point the order has been reset, so none of it is
        // left to ask about.
        if (FromEdit) {
            FromEdit = false;
            unload();
            return;
        }
        tSampleID->setFocus();
    });
}

// F2 expands the code at the caret and F3 opens a list of ready comments; biochemistry decides
// which of the two sets is used. eventFilter passes on just these two keys. A code with no
// expansion leaves the text as it is.
void frmNewOrder::commentKey(QPlainTextEdit* box, int key, bool biochemistry)
{
    trap(frmneworder::kModule, biochemistry ? QStringLiteral("txtBioComment_KeyDown") : QStringLiteral("txtImmComment_KeyDown"),
         [&] {
             if (key == Qt::Key_F2) {
                 const QString text = box->toPlainText();
                 const int n = box->textCursor().position();
                 const std::optional<CodeExpansion> expanded =
                     biochemistry ? orders::ExpandBioComment(text, n) : orders::ExpandEndComment(text, n);
                 if (!expanded)
                     return;
                 box->setPlainText(expanded->text);
                 // setPlainText sends the caret back to the start, so it is moved to the place the
                 // expansion gives and typing can go on there.
                 QTextCursor caret = box->textCursor();
                 caret.setPosition(expanded->caret);
                 box->setTextCursor(caret);
             } else if (key == Qt::Key_F3) {
                 frmMessages picker;
                 for (const QString& t : ListTexts(biochemistry ? QStringLiteral("BI") : QStringLiteral("EN"), false))
                     picker.lstComm->addItem(t.trimmed());
                 picker.f = this;
                 picker.T = box;
                 // The picker lives on the stack of this block, so it has to be shown modally: the
                 // call must not return before the user has finished with it.
                 picker.showModal();
             }
         });
}

void frmNewOrder::txtBioComment_KeyDown(int key)
{
    commentKey(txtBioComment, key, true);
}

// In spite of its name the box holds the endocrinology comment: false leads commentKey to
// ExpandEndComment and to the other list of texts.
void frmNewOrder::txtImmComment_KeyDown(int key)
{
    commentKey(txtImmComment, key, false);
}

} // namespace qv

#include "moc_frmNewOrder.cpp"
