/*
 * Runs the main window: its menus, the work-list panels, the timers that refresh them and the
 * log-on state that decides what is usable. Load runs the start-up, the first activation applies
 * the department switches through Check_Ax, and a log-on calls EnableMenus and fills the panels.
 * Each menu choice goes through chooseItem, which calls a handler or opens the screen registered
 * under the item's name. The timers run only while the window is active; they fill the lists and
 * count idle seconds until LogOff closes the screens and empties the panels. Whether mLogOff is
 * enabled serves throughout as the sign that someone is working.
 */
#include "shell/frmMain.h"
#include "db/Connection.h"
#include "db/Sql.h"
#include "frame/core/AppInfo.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Clock.h"
#include "frame/core/ClockTimer.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/Desktop.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/Installation.h"
#include "frame/widgets/LinePrinter.h"
#include "shell/MainMenuTree.h"
#include "shell/MainWorkLists.h"
#include "frame/core/OptionEdits.h"
#include "frame/core/OptionPasswords.h"
#include "frame/core/PlainMessage.h"
#include "frame/core/ProgramEnd.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/Screen.h"
#include "shell/ScreenRegistry.h"
#include "frame/core/Settings.h"
#include "shell/StartUp.h"
#include "frame/widgets/basBoxes.h"
#include "shell/basNewEXE.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "shell/frmAbout.h"
#include "frame/core/modNoConstant.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace qv;

namespace {

namespace frmmain {
// The name under which trap() reports a failure in this window.
const QString kModule = QStringLiteral("frmMain");
} // namespace frmmain

// The words of the department rule, in the order they are looked for, and
// the switch each stands for.
struct DeptWord {
    const char* word;
    // A function rather than a stored bool, because the table is built before the options are
    // loaded and the switches can change later. Each call reads the value of the moment.
    bool (*on)();
};
// Matched as part of a caption without regard to case, so "Endo" also finds "Endocrinology". The
// order decides when a caption holds two words: one with both "Biochem" and "Haem" follows
// DEPTBIO.
const DeptWord kDeptWords[] = {
    {"Biochem", [] { return bool(DEPTBIO); }},   {"Haem", [] { return bool(DEPTHAEM); }},
    {"Coag", [] { return bool(DEPTCOAG); }},     {"Extern", [] { return bool(DEPTEXT); }},
    {"Blood Gas", [] { return bool(DEPTBGA); }}, {"Imm", [] { return bool(DEPTIMM); }},
    {"Endo", [] { return bool(DEPTEND); }},      {"Micro", [] { return bool(DEPTMICRO); }},
    {"Semen", [] { return bool(DEPTSEMEN); }},   {"Histology", [] { return bool(DEPTHISTO); }},
    {"Cyto", [] { return bool(DEPTCYTO); }},
};

// The four pictures of the activity animation: a dot going round.
QPixmap activityPicture(int frame)
{
    QPixmap p(24, 24);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 0, 128), 2));
    g.drawEllipse(QRectF(3, 3, 18, 18));
    static const QPointF dots[4] = {{12, 5}, {19, 12}, {12, 19}, {5, 12}};
    g.setBrush(QColor(0, 160, 0));
    g.setPen(Qt::NoPen);
    // Frames count from 1: 1 is the top, 2 the right, 3 the bottom, 4 the left. Values outside are
    // pulled to the nearest end, so the index stays within the four dots.
    g.drawEllipse(dots[qBound(1, frame, 4) - 1], 3.5, 3.5);
    return p;
}

QListWidget* newList(QWidget* parent, const char* name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLabel* newLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A grid wide enough for all its columns.
void fitWidth(FlexGrid* g)
{
    // Column widths are kept in twips and the widget wants pixels. The scroll bar's width is added
    // even while none is shown, so that its appearance does not cover the last column.
    int px = 0;
    for (int c = 0; c < g->cols(); ++c)
        px += g->colWidth(c) / FlexGrid::TwipsPerPixel;
    g->setMinimumWidth(px + 2 * g->frameWidth() + g->verticalScrollBar()->sizeHint().width() + 2);
}

void fillList(QListWidget* l, const QList<qint64>& ids)
{
    l->clear();
    for (qint64 id : ids)
        l->addItem(QString::number(id));
}

} // namespace

// ---------------------------------------------------------------------------
// The window

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent),
      m_optPassAttempts(std::make_unique<PasswordAttempts>()),
      m_printAllAttempts(std::make_unique<PasswordAttempts>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvane - Fernhollow"));
    SetFormStyle(this);
    // The menus and controls must exist before the calls further down, which switch items by name
    // and read the buttons.
    buildMenus();
    buildWindow();

    // Periods are in milliseconds: the clock and idle count every second, urgent samples every
    // minute, the work lists every 20 seconds, the option reload count every 10. activate() starts
    // them and deactivate() stops them.
    TimerBar = new ClockTimer(1000, this);
    tmrUrgent = new ClockTimer(60000, this);
    tmrNotPrinted = new ClockTimer(20000, this);
    timerChk = new ClockTimer(10000, this);
    tmrRefresh = new ClockTimer(30000, this);
    connect(TimerBar, &ClockTimer::timeout, this, &frmMain::TimerBar_Timer);
    connect(tmrUrgent, &ClockTimer::timeout, this, &frmMain::tmrUrgent_Timer);
    connect(tmrNotPrinted, &ClockTimer::timeout, this, &frmMain::tmrNotPrinted_Timer);
    connect(timerChk, &ClockTimer::timeout, this, &frmMain::timerChk_Timer);
    connect(tmrRefresh, &ClockTimer::timeout, this, &frmMain::tmrRefresh_Timer);

    // Nobody is logged on yet: the ward enquiries and the unvalidated list
    // show patients' results and wait for a log-on, and the print formatting
    // rules of every microbiology report are changed by someone known.
    setEnabledItem(QStringLiteral("mnuViewWards"), false);
    setEnabledItem(QStringLiteral("mnuUserOpt"), false);
    // Only the wish is recorded here; applyScreenAvailability() then sets the button itself. The
    // button stays off until EnableMenus(true) changes the wish.
    m_wantedButtons.insert(cmdUnvalidated, false);
    applyScreenAvailability();
    resize(1024, 720);
}

frmMain::~frmMain() = default;

// Builds the menu tree from a flat table in which children follow their parent one level deeper. A
// row is a submenu when the next row is deeper: with depths 0, 1, 1, 2, 0 the first and third rows
// become menus and the others plain items. A row may be at most one level deeper than the one
// before; otherwise its parent slot is null and it lands on the menu bar.
void frmMain::buildMenus()
{
    const QList<MainMenuRow>& rows = MainMenuRows();
    QList<QMenu*> open; // the menu of each depth being filled
    for (int i = 0; i < rows.size(); ++i) {
        const MainMenuRow& r = rows[i];
        const QString name = QLatin1String(r.name);
        const QString caption = QString::fromUtf8(r.caption);
        const bool isMenu = i + 1 < rows.size() && rows[i + 1].depth > r.depth;
        // Going back to a shallower row drops the deeper menus of the previous branch, and new
        // slots start as null.
        open.resize(r.depth + 1);
        QMenu* parentMenu = r.depth > 0 ? open[r.depth - 1] : nullptr;
        if (parentMenu && (r.flags & mmSeparator))
            parentMenu->addSeparator();
        QAction* a = nullptr;
        if (isMenu) {
            QMenu* m = parentMenu ? parentMenu->addMenu(caption) : menuBar()->addMenu(caption);
            m->setObjectName(name);
            m_menus.insert(name, m);
            open[r.depth] = m;
            a = m->menuAction();
        } else {
            a = parentMenu ? parentMenu->addAction(caption) : menuBar()->addAction(caption);
            // The name is captured by value, since the loop variable is gone when the item is
            // chosen.
            connect(a, &QAction::triggered, this, [this, name] { chooseItem(name); });
        }
        a->setObjectName(name);
        if (r.flags & mmHidden)
            a->setVisible(false);
        if (r.flags & mmScreen)
            m_screenItems.append(name);
        // What the program wants is kept apart from what the action shows, because an item whose
        // screen has no opener stays grey although it is wanted.
        m_wanted.insert(name, !(r.flags & mmDisabled));
        // Filled only for items inside a menu. reachable() takes a missing entry to mean the item
        // sits on the menu bar.
        if (parentMenu)
            m_parentOf.insert(a, parentMenu->objectName());
        m_items.insert(name, a);
        m_captions.insert(name, caption);
    }
    // A second pass, once every item is known. setEnabledItem() writes to m_wanted but not to
    // m_items, so the iterator stays valid.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        setEnabledItem(it.key(), m_wanted.value(it.key()));
}

void frmMain::buildWindow()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    frmUrg = new QGroupBox(QStringLiteral("Urgent"), central);
    frmUrg->setObjectName(QStringLiteral("frmUrg"));
    // EnableMenus() switches this frame on at log-on; until then clicks in the urgent grid are
    // dead.
    frmUrg->setEnabled(false);
    grdUrg = new FlexGrid(frmUrg);
    grdUrg->setObjectName(QStringLiteral("grdUrg"));
    grdUrg->setFixedCols(0);
    // Seven columns, in the order that Check_Ax() lists the department switches and
    // tmrUrgent_Timer() reads the marks: sample, haematology, biochemistry, coagulation,
    // endocrinology, blood gas, immunology. Changing the order here means changing it in both
    // places.
    grdUrg->setFormatString(QStringLiteral("<Sample Id      |^H  |^B  |^C  |^E  |^G  |^ I  "));
    grdUrg->setToolTip(QStringLiteral("Click on Number or Discipline"));
    fitWidth(grdUrg);
    auto* urgLayout = new QVBoxLayout(frmUrg);
    urgLayout->addWidget(grdUrg);
    connect(grdUrg, &FlexGrid::clicked, this, &frmMain::grdUrg_Click);

    Frame1 = new QGroupBox(QStringLiteral("Not Printed && No Results"), central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Both biochemistry grids share one click handler, so each connection passes its own grid
    // along.
    auto makeBioGrid = [&](const char* name) {
        auto* g = new FlexGrid(Frame1);
        g->setObjectName(QLatin1String(name));
        g->setFixedCols(0);
        g->setFormatString(QStringLiteral("^Analyser |<Sample ID"));
        g->setToolTip(QStringLiteral("Click on Heading to Sort"));
        connect(g, &FlexGrid::clicked, this, [this, g] { gBioGrid_Click(g); });
        fitWidth(g);
        return g;
    };
    gBioNoResults = makeBioGrid("gBioNoResults");
    gBioNotPrinted = makeBioGrid("gBioNotPrinted");
    lstHaemNotPrinted = newList(Frame1, "lstHaemNotPrinted");
    lstCoagNoResults = newList(Frame1, "lstCoagNoResults");
    lstCoagNotPrinted = newList(Frame1, "lstCoagNotPrinted");
    lstImmNoResults = newList(Frame1, "lstImmNoResults");
    lstImmNotPrinted = newList(Frame1, "lstImmNotPrinted");
    lstEndNoResults = newList(Frame1, "lstEndNoResults");
    lstEndNotPrinted = newList(Frame1, "lstEndNotPrinted");
    connect(lstImmNotPrinted, &QListWidget::itemClicked, this, [this] { lstImmNotPrinted_Click(); });
    lblBio = newLabel(Frame1, "lblBio", QStringLiteral("Biochemistry"));
    lblHaem = newLabel(Frame1, "lblHaem", QStringLiteral("Haematology"));
    lblCoag = newLabel(Frame1, "lblCoag", QStringLiteral("Coagulation"));
    lblImm = newLabel(Frame1, "lblImm", QStringLiteral("Immunology"));
    lblEnd = newLabel(Frame1, "lblEnd", QStringLiteral("Endocrinology"));

    auto* lists = new QGridLayout(Frame1);
    // The lists stand in nine columns: biochemistry 0 and 1, haematology 2, coagulation 3 and 4,
    // immunology 5 and 6, endocrinology 7 and 8. A heading spans the columns of its department.
    auto heading = [&](int col, int span, QLabel* dept) {
        lists->addWidget(dept, 0, col, 1, span, Qt::AlignHCenter);
    };
    heading(0, 2, lblBio);
    heading(2, 1, lblHaem);
    heading(3, 2, lblCoag);
    heading(5, 2, lblImm);
    heading(7, 2, lblEnd);
    // "Not Printed" and "No Results" captions over each list.
    QLabel* endCaptions[2] = {};
    QLabel* immCaptions[2] = {};
    auto caption = [&](int col, const QString& text) {
        auto* l = new QLabel(text, Frame1);
        lists->addWidget(l, 1, col, Qt::AlignHCenter);
        return l;
    };
    caption(0, QStringLiteral("No Results"));
    caption(1, QStringLiteral("Not Printed"));
    caption(2, QStringLiteral("Not Printed"));
    caption(3, QStringLiteral("No Results"));
    caption(4, QStringLiteral("Not Printed"));
    immCaptions[0] = caption(5, QStringLiteral("No Results"));
    immCaptions[1] = caption(6, QStringLiteral("Not Printed"));
    endCaptions[0] = caption(7, QStringLiteral("No Results"));
    endCaptions[1] = caption(8, QStringLiteral("Not Printed"));
    // These captions have no members of their own. Check_Ax() finds them by these names to hide
    // them along with their department.
    for (int i = 0; i < 2; ++i) {
        immCaptions[i]->setObjectName(QStringLiteral("lblImmCaption_%1").arg(i));
        endCaptions[i]->setObjectName(QStringLiteral("lblEndCaption_%1").arg(i));
    }
    lists->addWidget(gBioNoResults, 2, 0);
    lists->addWidget(gBioNotPrinted, 2, 1);
    lists->addWidget(lstHaemNotPrinted, 2, 2);
    lists->addWidget(lstCoagNoResults, 2, 3);
    lists->addWidget(lstCoagNotPrinted, 2, 4);
    lists->addWidget(lstImmNoResults, 2, 5);
    lists->addWidget(lstImmNotPrinted, 2, 6);
    lists->addWidget(lstEndNoResults, 2, 7);
    lists->addWidget(lstEndNotPrinted, 2, 8);

    chkAutoRefresh = new QCheckBox(QStringLiteral("Auto-Refresh for last"), Frame1);
    chkAutoRefresh->setObjectName(QStringLiteral("chkAutoRefresh"));
    connect(chkAutoRefresh, &QCheckBox::clicked, this, [this] { chkAutoRefresh_Click(); });
    cmbRefreshDays = new QComboBox(Frame1);
    cmbRefreshDays->setObjectName(QStringLiteral("cmbRefreshDays"));
    // Editable, so another number of days can be typed; fillRefreshStep() reads the text, not the
    // chosen entry.
    cmbRefreshDays->setEditable(true);
    cmbRefreshDays->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("14"),
                              QStringLiteral("21"), QStringLiteral("30")});
    cmbRefreshDays->setCurrentText(QStringLiteral("14"));
    auto* refresh = new QHBoxLayout;
    refresh->addWidget(chkAutoRefresh);
    refresh->addWidget(cmbRefreshDays);
    refresh->addWidget(new QLabel(QStringLiteral("day(s)"), Frame1));
    refresh->addStretch();
    lists->addLayout(refresh, 3, 0, 1, 9);

    cmdUnvalidated = new QPushButton(QStringLiteral("&View Unvalidate/Not Printed"), central);
    cmdUnvalidated->setObjectName(QStringLiteral("cmdUnvalidated"));
    cmdConsultantList = new QPushButton(QStringLiteral("View &Consultant List"), central);
    cmdConsultantList->setObjectName(QStringLiteral("cmdConsultantList"));
    cmdConsultantList->setVisible(false);
    cmdMicroSurveillanceSearches = new QPushButton(QStringLiteral("Micro Surveillance Searches"), central);
    cmdMicroSurveillanceSearches->setObjectName(QStringLiteral("cmdMicroSurveillanceSearches"));
    cmdMicroSurveillanceSearches->setVisible(false);
    Command1 = new QPushButton(QStringLiteral("Command1"), central);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setVisible(false);
    for (QPushButton* b : {cmdUnvalidated, cmdConsultantList, cmdMicroSurveillanceSearches}) {
        // The object name is also the key under which the button's screen is registered, so
        // renaming a button cuts it off from its screen.
        const QString name = b->objectName();
        connect(b, &QPushButton::clicked, this, [name] {
            trap(frmmain::kModule, name + QStringLiteral("_Click"), [&] { openScreen(name); });
        });
    }

    pb = new QProgressBar(central);
    pb->setObjectName(QStringLiteral("pb"));
    // A provisional range. GetLogOn() sets the maximum to the idle limit, and TimerBar_Timer()
    // reads that limit back from the bar.
    pb->setRange(0, 10);
    pb->setValue(0);
    pb->setTextVisible(false);
    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(activityPicture(1));
    // A label has no clicked signal; eventFilter() turns a mouse release on it into
    // Image1_Click().
    Image1->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUnvalidated);
    buttons->addWidget(cmdConsultantList);
    buttons->addWidget(cmdMicroSurveillanceSearches);
    buttons->addWidget(Command1);
    buttons->addStretch();
    buttons->addWidget(Image1);
    buttons->addWidget(pb);

    auto* top = new QHBoxLayout;
    top->addWidget(frmUrg, 1);
    top->addWidget(Frame1, 4);
    auto* outer = new QVBoxLayout(central);
    outer->addLayout(top, 1);
    outer->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // Panels from the left: date, time, user name, supplier. Only the user name stretches. The
    // object names count from 1, the array from 0.
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel_%1").arg(i + 1));
        StatusPanel[i]->setFrameShape(QFrame::Panel);
        StatusPanel[i]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }
    StatusPanel[3]->setText(QStringLiteral("Fernhollow Ltd"));

    // Activity of the user anywhere on the window starts the inactivity count again.
    qApp->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Menu items

QAction* frmMain::item(const QString& name) const
{
    return m_items.value(name);
}

QMenu* frmMain::submenu(const QString& name) const
{
    return m_menus.value(name);
}

QString frmMain::designCaption(const QString& name) const
{
    return m_captions.value(name);
}

// Only items flagged mmScreen depend on a registered opener; the others count as available.
bool frmMain::screenAvailable(const QString& name) const
{
    return !m_screenItems.contains(name) || hasScreenOpener(name);
}

// The single place that switches a menu item on or off. The wish is stored even when the screen is
// missing, so applyScreenAvailability() can enable the item once an opener is registered. Unknown
// names are ignored.
void frmMain::setEnabledItem(const QString& name, bool on)
{
    QAction* a = m_items.value(name);
    if (!a)
        return;
    m_wanted.insert(name, on);
    a->setEnabled(on && screenAvailable(name));
}

void frmMain::setVisibleItem(const QString& name, bool on)
{
    if (QAction* a = m_items.value(name))
        a->setVisible(on);
}

// Answers for the item alone, from the stored wish. Whether the menus above it are usable is a
// matter for reachable().
bool frmMain::itemEnabled(const QString& name) const
{
    return m_items.contains(name) && m_wanted.value(name) && screenAvailable(name);
}

// Climbs from the item to the menu bar and stops at the first level that is hidden or disabled,
// since an enabled item in a disabled menu cannot be chosen by hand. An unknown name gives a null
// action, skips the loop and returns false.
bool frmMain::reachable(const QString& name) const
{
    const QAction* a = m_items.value(name);
    while (a) {
        if (!a->isVisible() || !itemEnabled(a->objectName()))
            return false;
        const QString parent = m_parentOf.value(const_cast<QAction*>(a));
        if (parent.isEmpty())
            return true;
        a = m_items.value(parent);
    }
    return false;
}

// Does by name what a click would do, under the same limits. True means the item was triggered,
// not that its handler succeeded, because chooseItem() traps failures itself.
bool frmMain::choose(const QString& name)
{
    if (!reachable(name))
        return false;
    m_items.value(name)->trigger();
    return true;
}

// Applies the stored wishes again, as openers may have been registered since. A button without a
// stored wish counts as wanted and depends on its opener alone.
void frmMain::applyScreenAvailability()
{
    for (const QString& name : m_screenItems)
        setEnabledItem(name, m_wanted.value(name));
    for (QPushButton* b : {cmdUnvalidated, cmdConsultantList, cmdMicroSurveillanceSearches})
        b->setEnabled(m_wantedButtons.value(b, true) && hasScreenOpener(b->objectName()));
}

// Maps a batch entry item to the key of its lock. An item listed here is opened by
// BatchScreen_Click(), which checks the lock first, and not directly by chooseItem().
const QHash<QString, QString>& frmMain::batchLocks()
{
    static const QHash<QString, QString> locks{
        {QStringLiteral("mnuBatchOccult"), QStringLiteral("OPTBATCHENTRYOCCULTBLOOD")},
        {QStringLiteral("mnuBatERA"), QStringLiteral("OPTBATCHENTRYERA")},
        {QStringLiteral("mnuBatOva"), QStringLiteral("OPTBATCHENTRYOVA")},
    };
    return locks;
}

void frmMain::chooseItem(const QString& name)
{
    // Choosing an item counts as activity even when it comes from choose() without a key or mouse
    // event.
    userActivity();
    trap(frmmain::kModule, name + QStringLiteral("_Click"), [&] {
        if (name == QLatin1String("mLogOn"))
            mLogOn_Click();
        else if (name == QLatin1String("mLogOff"))
            mLogOff_Click();
        else if (name == QLatin1String("mResetLastUsed"))
            mResetLastUsed_Click();
        else if (name == QLatin1String("mnuMain"))
            mnuMain_Click();
        else if (name == QLatin1String("mnuOptions"))
            mnuOptions_Click();
        else if (name == QLatin1String("mabout"))
            mabout_Click();
        else if (name == QLatin1String("mtechnical"))
            mtechnical_Click();
        else if (name == QLatin1String("mnuWeb"))
            mnuWeb_Click();
        else if (name == QLatin1String("exitmenu"))
            exitmenu_Click();
        else if (name.startsWith(QLatin1String("mnuHospital_")))
            mnuHospital_Click(name.mid(12).toInt());
        else if (batchLocks().contains(name))
            BatchScreen_Click(name);
        else
            openScreen(name); // items without a screen do nothing
    });
}

// ---------------------------------------------------------------------------
// Load and access

bool frmMain::Load()
{
    // When the start-up fails the menus are left as built and the caller learns it from the
    // result.
    if (!StartUp())
        return false;
    applyStartUpMenus();
    return true;
}

void frmMain::applyStartUpMenus()
{
    // The urinalysis work list only where the analyser is installed.
    if (!SHOWIQ200)
        setVisibleItem(QStringLiteral("mnuIQ200Worklist"), false);
    if (StatisticsCollectionVisible())
        setVisibleItem(QStringLiteral("mnuStatsCol"), true);
    if (QAction* site = item(QStringLiteral("mnuHospital_0"))) {
        // The caption becomes the site's name and the data its connection text;
        // mnuHospital_Click() reads both back from this action.
        site->setText(SiteSwitchCaption);
        site->setData(SiteSwitchConnect);
    }
}

bool frmMain::isGroup(const QString& group) const
{
    // An exact match apart from case. EnableMenus() uses a contains test for its first managers
    // rule instead, so a group called "Lab Managers" would pass there but not here.
    return UserMemberOf.compare(group, Qt::CaseInsensitive) == 0;
}

// Sets the menus for a log-on or a log-off. The steps build on each other: the restricted menus
// are closed for everybody, the group rules reopen some, the department rules narrow the
// definition menus, and the HistoLookUp rule closes items that the first step opened. Moving a
// step changes who can use what. It may be called again for the same user, as mnuOptions_Click()
// does.
void frmMain::EnableMenus(bool Enabled)
{
    trap(frmmain::kModule, QStringLiteral("EnableMenus"), [&] {
        // 1. What a log-on opens.
        frmUrg->setEnabled(Enabled);
        setEnabledItem(QStringLiteral("mLogOn"), !Enabled);
        for (const char* n : {"mLogOff", "mResetLastUsed", "mshowerror", "mEdit", "mOrd", "morder", "msearch", "mreports",
                              "mstock", "mPrint", "mqc", "mnuBatch", "mnuViewWards", "mnuUserOpt"})
            setEnabledItem(QLatin1String(n), Enabled);
        m_wantedButtons.insert(cmdUnvalidated, Enabled);
        // 2. What only some groups may use.
        for (const char* n : {"mlists", "mS", "mComments", "mDefaults", "mGeneralLists", "mnuDocumentControl", "mPrinters",
                              "mnuStoCon", "mnuMain", "mnuArc"})
            setEnabledItem(QLatin1String(n), false);
        // 3.
        setVisibleItem(QStringLiteral("mshowerror"), false);
        cmdConsultantList->setVisible(false);
        cmdMicroSurveillanceSearches->setVisible(false);
        // 4.
        if (!Enabled)
            ForgetLoggedOnUser();
        // 5. Group rules.
        if (UserMemberOf.contains(QLatin1String("Managers"), Qt::CaseInsensitive)) {
            for (const char* n : {"mlists", "mComments", "mDefaults", "mS", "mGeneralLists", "mnuDocumentControl",
                                  "mPrinters", "mnuStoCon"})
                setEnabledItem(QLatin1String(n), true);
            setVisibleItem(QStringLiteral("mshowerror"), true);
            cmdConsultantList->setVisible(true);
            // Being a manager is not enough for this button; the user must also be in the SSUsers
            // list.
            cmdMicroSurveillanceSearches->setVisible(IsItemInList(UserName, QStringLiteral("SSUsers")));
        }
        // Archive and maintenance need the group name to be exactly "Managers", a narrower test
        // than the one above.
        if (isGroup(QStringLiteral("Managers"))) {
            setEnabledItem(QStringLiteral("mnuArc"), true);
            setEnabledItem(QStringLiteral("mnuMain"), true);
        }
        if (isGroup(QStringLiteral("Microbiologists")))
            cmdConsultantList->setVisible(true);
        if (isGroup(QStringLiteral("Secretarys")) && GPCLIN)
            setEnabledItem(QStringLiteral("mlists"), true);
        // 6. Department rules for the definition menus.
        setEnabledItem(QStringLiteral("mnuEndoDef"), DEPTEND);
        setEnabledItem(QStringLiteral("mnuEditMicrobiology"), DEPTMICRO);
        if (!isGroup(QStringLiteral("Administrators"))) {
            // With EXTDEFAULT set, the definitions menu opens for the external definitions and the
            // listed department entries are closed, whatever the department switches say. Without
            // it each entry follows its own department.
            if (EXTDEFAULT) {
                setEnabledItem(QStringLiteral("mDefaults"), true);
                setEnabledItem(QStringLiteral("mnuExtDef"), true);
                for (const char* n : {"mnuEndoDef", "mDefaultsBio", "mDefaultsCoag", "mDefaultsHaem", "mnuImm"})
                    setEnabledItem(QLatin1String(n), false);
            } else {
                setEnabledItem(QStringLiteral("mnuEndoDef"), DEPTEND);
                setEnabledItem(QStringLiteral("mDefaultsBio"), DEPTBIO);
                setEnabledItem(QStringLiteral("mDefaultsCoag"), DEPTCOAG);
                setEnabledItem(QStringLiteral("mDefaultsHaem"), DEPTHAEM);
                setEnabledItem(QStringLiteral("mnuImm"), DEPTIMM);
                setEnabledItem(QStringLiteral("mnuBatMicro"), DEPTMICRO);
                setEnabledItem(QStringLiteral("mnuMicroOrder"), DEPTMICRO);
            }
        }
        // 7.
        if (isGroup(QStringLiteral("HistoLookUp"))) {
            for (const char* n : {"mEdit", "mOrd", "mnuBatch", "mreports", "mqc", "mPrint"})
                setEnabledItem(QLatin1String(n), false);
        }
        // 8.
        StatusPanel[2]->setText(UserName);
    });
    // Outside the trap, so the buttons get their state even when a step above failed.
    applyScreenAvailability();
}

// Fits the window to the installation's department switches. It runs at the first activation and
// again after the options screen. Activated is set as the last step inside the trap, so when an
// earlier step fails the next activation runs all of it again.
void frmMain::Check_Ax()
{
    trap(frmmain::kModule, QStringLiteral("Check_Ax"), [&] {
        // 1. Departments switched off lose their urgent column for the run.
        const bool on[UrgColumns] = {true, bool(DEPTHAEM), bool(DEPTBIO), bool(DEPTCOAG),
                                     bool(DEPTEND), bool(DEPTBGA), bool(DEPTIMM)};
        // Starts after the sample column, which is always shown. The marks of a hidden column are
        // still written by tmrUrgent_Timer(); they just have no width.
        for (int c = UrgHaem; c < UrgColumns; ++c)
            if (!on[c])
                grdUrg->setColWidth(c, 0);
        // 2.
        for (QWidget* w : std::initializer_list<QWidget*>{lblEnd, lstEndNoResults, lstEndNotPrinted,
                                                          findChild<QLabel*>(QStringLiteral("lblEndCaption_0")),
                                                          findChild<QLabel*>(QStringLiteral("lblEndCaption_1"))})
            if (w)
                w->setVisible(DEPTEND);
        for (QWidget* w : std::initializer_list<QWidget*>{lblImm, lstImmNoResults, lstImmNotPrinted,
                                                          findChild<QLabel*>(QStringLiteral("lblImmCaption_0")),
                                                          findChild<QLabel*>(QStringLiteral("lblImmCaption_1"))})
            if (w)
                w->setVisible(DEPTIMM);
        // URGENT hides the whole panel, and tmrUrgent_Timer() then skips its query too.
        frmUrg->setVisible(URGENT);
        setVisibleItem(QStringLiteral("mnuBad"), BADRES);
        // 3. Every item whose caption, as designed, names a department
        //    follows that department's switch (the first word found counts).
        for (const MainMenuRow& r : MainMenuRows()) {
            // Read from the table and not from the action, whose text can have been replaced, as
            // that of mnuHospital_0 is at start-up.
            const QString caption = QString::fromUtf8(r.caption);
            for (const DeptWord& w : kDeptWords) {
                if (caption.contains(QLatin1String(w.word), Qt::CaseInsensitive)) {
                    setEnabledItem(QLatin1String(r.name), w.on());
                    break;
                }
            }
        }
        // 4.
        Activated = true;
    });
    applyScreenAvailability();
}

void frmMain::GetLogOn()
{
    // The log-on screen (every group may log on) sets the user's globals.
    openScreen(QStringLiteral("mLogOn"));
    // The idle count starts afresh and the bar's maximum becomes the limit in seconds. With
    // LogOffDelaySecs at 300 the 300th tick without activity logs the user off; with LogOffDelay
    // at 0 or below the limit is 10.
    InactivityCount = 0;
    pb->setValue(0);
    pb->setMaximum(LogOffDelay <= 0 ? 10 : qMax(1, LogOffDelaySecs));
}

void frmMain::UpdateLoggedOnUser()
{
    // The qv:: is needed: without it the name would mean this member function, not the free one
    // that takes the machine and the user.
    trap(frmmain::kModule, QStringLiteral("UpdateLoggedOnUser"), [&] { qv::UpdateLoggedOnUser(machineName(), UserName); });
}

void frmMain::mLogOn_Click()
{
    GetLogOn();
    // An administrator works only in user administration: when it closes, by
    // Exit or by inactivity, the administrator has left.
    if (isGroup(QStringLiteral("Administrators"))) {
        // Must come before LogOff(), which forgets the user. LeavingAdministration then keeps
        // LogOff() from writing the record a second time without the name.
        UpdateLoggedOnUser();
        LogOff(LogOffBy::LeavingAdministration);
        return;
    }
    if (UserCode.isEmpty() && loggedOn()) {
        // A user without a code gets no menus; nor may the user stay logged on
        // behind them, never logged off for inactivity, the writes of whoever
        // comes next put down to that user.
        const QString name = UserName;
        // The name is copied first because the message still needs it after the user has been
        // forgotten.
        ForgetLoggedOnUser();
        iMsg(QStringLiteral("User ") + name
                 + QStringLiteral(" has no code and cannot log on. Ask an administrator to give the user a code."),
             vbExclamation);
    } else if (!UserCode.isEmpty()) {
        // Comes before the lists are filled: tmrUrgent_Timer() returns at once while mLogOff is
        // disabled.
        EnableMenus(true);
        // The panels show the work outstanding at once at every log-on, not one
        // department per tick and not only for a user whose Auto-Refresh is
        // ticked (a user's first log-on has none): Auto-Refresh keeps them
        // current afterwards.
        trap(frmmain::kModule, QStringLiteral("mLogOn_Click"), [&] {
            for (int step = 1; step <= 5; ++step)
                fillRefreshStep(step);
        });
        // Called directly so that the urgent panel does not stay empty for the first minute.
        tmrUrgent_Timer();
    }
    UpdateLoggedOnUser();
}

void frmMain::mLogOff_Click()
{
    LogOff(LogOffBy::Menu);
}

// Ends a user's session in a fixed order: screens first, while the user is still known to their
// unload code, then the menus and the user, then the panels. The reason passed in decides only
// whether the logged-on record is written again, which happens for the menu item alone.
void frmMain::LogOff(LogOffBy by)
{
    // The screens are collected before any is unloaded, as unloading changes the list of top-level
    // windows. Closing one screen may delete another; QPointer then turns null and the loop skips
    // it.
    QList<QPointer<Screen>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* screen = qobject_cast<Screen*>(w); screen && screen->isVisible())
            open.append(screen);
    for (const QPointer<Screen>& screen : open)
        if (screen)
            screen->unload();
    EnableMenus(false);
    // A workstation nobody is logged on to shows no patient's work.
    for (FlexGrid* g : {gBioNoResults, gBioNotPrinted, grdUrg}) {
        ClearFGrid(g);
        FixG(g);
    }
    for (QListWidget* l : {lstHaemNotPrinted, lstCoagNoResults, lstCoagNotPrinted, lstImmNoResults, lstImmNotPrinted,
                           lstEndNoResults, lstEndNotPrinted})
        l->clear();
    InactivityCount = 0;
    pb->setValue(0);
    // By now the user has been forgotten, so this records the state after the log-off. After
    // inactivity the record is left as it was.
    if (by == LogOffBy::Menu)
        UpdateLoggedOnUser();
}

void frmMain::mResetLastUsed_Click()
{
    const QString current = GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), QStringLiteral("1"));
    const QString answer = iBOX(QStringLiteral("Enter new 'Last Used' Number."), QStringLiteral("Quorvane"), current);
    const double n = Val(answer);
    // Only a number above zero is taken. The number as read is what gets stored and shown, not the
    // text as typed.
    if (n > 0) {
        const QString text = Format(n);
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), text);
        iMsg(QStringLiteral("'Last Used' Number changed to ") + text, vbInformation);
    } else {
        iMsg(QStringLiteral("'Last Used' Number not changed!"), vbExclamation);
    }
}

// Decides whether options or maintenance may open. Open lets the caller go on; Told means the user
// has already had a message and the caller stays silent; Refused leaves the wording to the caller,
// which differs between the two menus. The limit on wrong answers is checked first, so a locked
// gate no longer asks.
frmMain::Gate frmMain::optionsPasswordGate()
{
    if (m_optPassAttempts->locked()) {
        iMsg(TooManyPasswordsMessage, vbExclamation);
        return Gate::Told;
    }
    // Without a stored options password there is nothing to ask: only a
    // logged-on administrator or manager may go on, and the others are told so.
    if (!OptionPasswordSet(QStringLiteral("OPTPASS"))) {
        if (loggedOn() && (isGroup(QStringLiteral("Administrators")) || isGroup(QStringLiteral("Managers"))))
            return Gate::Open;
        iMsg(QStringLiteral("Options and maintenance need a manager's or an administrator's log-on."), vbInformation);
        return Gate::Told;
    }
    const QString typed = iBOX(QStringLiteral("Enter Password!"), QStringLiteral("Quorvane"), QString(), true);
    if (CheckOptionPassword(QStringLiteral("OPTPASS"), typed)) {
        m_optPassAttempts->succeeded();
        return Gate::Open;
    }
    // An empty answer, as from Cancel, is refused but does not use up a try.
    if (!typed.isEmpty())
        m_optPassAttempts->failed();
    return Gate::Refused;
}

void frmMain::mnuMain_Click()
{
    const Gate g = optionsPasswordGate();
    if (g == Gate::Open)
        openScreen(QStringLiteral("mnuMain"));
    else if (g == Gate::Refused)
        iMsg(QStringLiteral("Maintenance not available at this time!"));
}

void frmMain::mnuOptions_Click()
{
    const Gate g = optionsPasswordGate();
    if (g == Gate::Open) {
        openScreen(QStringLiteral("mnuOptions"));
        // Changed department switches take effect at once; they close what the
        // user's group and own options opened, never open what those closed.
        Check_Ax();
        // Check_Ax() looks at the department switches alone and may have enabled an item that the
        // user's group must not have. EnableMenus(true) lays the group rules over that again.
        if (loggedOn() && !UserCode.isEmpty())
            EnableMenus(true);
    } else if (g == Gate::Refused) {
        iMsg(QStringLiteral("Incorrect password"));
    }
}

// A click on the activity picture leads to a screen behind its own password, with its own counter.
// An empty answer ends quietly and is not counted; a wrong one is counted and also brings no
// message.
void frmMain::Image1_Click()
{
    trap(frmmain::kModule, QStringLiteral("Image1_Click"), [&] {
        if (m_printAllAttempts->locked()) {
            iMsg(TooManyPasswordsMessage, vbExclamation);
            return;
        }
        const QString typed = iBOX(QStringLiteral("Password?"), QStringLiteral("Quorvane"), QString(), true);
        if (typed.isEmpty())
            return;
        if (CheckOptionPassword(QStringLiteral("PRINTALL"), typed)) {
            m_printAllAttempts->succeeded();
            openScreen(QStringLiteral("Image1"));
        } else {
            m_printAllAttempts->failed();
        }
    });
}

void frmMain::mabout_Click()
{
    // Its door to the system functions asks for the options password: wrong
    // answers there count with those at the options gate.
    frmAbout box(nullptr, m_optPassAttempts.get());
    // The box lives on the stack, so unloading it must not delete it.
    box.setDeleteOnUnload(false);
    box.showModal();
}

namespace {
// Two failures are told apart: no address stored under the key, and an address that could not be
// opened. An address of blanks only counts as none.
void openWeb(const QString& settingKey)
{
    const QString address = InstallationSetting(settingKey).trimmed();
    if (address.isEmpty()) {
        iMsg(QStringLiteral("No web address is set up for this installation."), vbExclamation);
        return;
    }
    if (!openAddress(address))
        PlainMessage(QStringLiteral("Unable to find Web Browser."));
}
} // namespace

void frmMain::mtechnical_Click()
{
    openWeb(QStringLiteral("ContactPage"));
}

void frmMain::mnuWeb_Click()
{
    openWeb(QStringLiteral("HomePage"));
}

void frmMain::mnuHospital_Click(int index)
{
    Q_UNUSED(index);
    // The hidden site switch: log off, then work on the site of the first item.
    mLogOff_Click();
    // The index plays no part: the caption and connection text of the first item are used. The
    // log-off has to come first, while the connection to the former site is still open.
    const QAction* site = item(QStringLiteral("mnuHospital_0"));
    db::SiteConfig config;
    QString error;
    // Parsed before the current connection is closed, so an unreadable connection text leaves the
    // program on its present site. A failure raised here ends up in the trap of chooseItem().
    if (!ParseConnect(site->data().toString(), config, &error))
        fail(error);
    db::Cnxn(0).close();
    if (!db::Cnxn(0).open(config))
        fail(db::Cnxn(0).lastError());
    // The name changes only after the new connection is open.
    HospName[0] = site->text();
}

void frmMain::exitmenu_Click()
{
    // Leads to closeEvent(), the same way out as the window's own close button.
    close();
}

void frmMain::BatchScreen_Click(const QString& name)
{
    const QString key = batchLocks().value(name);
    // A lock of this workstation and user can only be left by a crash: the
    // batch screens are modal, so none of them is open while the menu is used.
    const QString holder = getBatchOccultOpenStatus(key, true);
    // A name here means the batch is held by somebody else, so the screen is not opened and the
    // user learns who has it. The key only chooses the wording.
    if (!holder.isEmpty()) {
        const QString what = key == QLatin1String("OPTBATCHENTRYOCCULTBLOOD")
                                 ? QStringLiteral(" - has the Occult Blood Batch Entry screen already opened.")
                                 : QStringLiteral(" - has the Batch Entry screen already opened.");
        iMsg(QStringLiteral("User - ") + holder + what + QLatin1Char('\n')
                 + QStringLiteral("Only one user can open the batch entry screen at a time."),
             vbOKOnly);
        return;
    }
    openScreen(name);
}

// ---------------------------------------------------------------------------
// Activation and timers

bool frmMain::updaterCheck()
{
    // True lets the activation go on. The check is skipped when CHANGE is off and in the
    // developer's runs.
    if (!CHANGE || InIDE)
        return true;
    if (CheckNewEXE(QStringLiteral("Quorvane")).isEmpty())
        return true;
    // The program ends only once the updater is running; otherwise it stays open.
    if (StartUpdater())
        requestExit(0);
    // Handed over, or the updater would not start: the rest of the activation waits.
    return false;
}

// Brings the window to life: updater check, department switches, clock, then the timers. m_active
// is set before the check, so a further activation event during it does not start it again.
void frmMain::activate()
{
    m_active = true;
    if (!updaterCheck()) {
        m_active = false; // the next activation tries again
        return;
    }
    // The full department pass is needed once; later activations only look again for screens that
    // have been registered.
    if (!Activated)
        Check_Ax();
    else
        applyScreenAvailability();
    // Sets the box from the user's option. setChecked() does not emit clicked, so
    // chkAutoRefresh_Click() does not run and nothing is written back.
    if (loggedOn())
        chkAutoRefresh->setChecked(AUTOREF);
    setWindowTitle(QStringLiteral("Quorvane - Laboratory Information System. Version ") + appVersionDotted());
    StatusPanel[0]->setText(Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy")));
    StatusPanel[1]->setText(Format(Clock::now().time(), QStringLiteral("hh:nn")));
    // These run with nobody logged on as well; their handlers check for a user before they query
    // patients' work.
    tmrNotPrinted->start();
    tmrUrgent->start();
    TimerBar->start();
    if (chkAutoRefresh->isChecked()) {
        timerChk->start();
        tmrRefresh->start();
    }
}

// With the timers stopped, neither refreshes nor the idle count go on while another window is in
// front. The count keeps its value and continues from there at the next activation, unless
// activity resets it.
void frmMain::deactivate()
{
    m_active = false;
    for (ClockTimer* t : {TimerBar, tmrUrgent, tmrNotPrinted, timerChk, tmrRefresh})
        t->stop();
}

void frmMain::userActivity()
{
    InactivityCount = 0;
    pb->setValue(0);
}

void frmMain::TimerBar_Timer()
{
    trap(frmmain::kModule, QStringLiteral("TimerBar_Timer"), [&] {
        StatusPanel[0]->setText(Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy")));
        StatusPanel[1]->setText(Format(Clock::now().time(), QStringLiteral("hh:nn")));
        // Without a user only the date and time are kept current, and no idle time is counted.
        if (!itemEnabled(QStringLiteral("mLogOff"))) {
            StatusPanel[2]->clear();
            return;
        }
        StatusPanel[2]->setText(UserName);
        ++InactivityCount;
        // Compares with the maximum set at log-on. The tick that reaches it logs off instead of
        // moving the bar, and LogOff() puts the count back to 0.
        if (InactivityCount < pb->maximum()) {
            pb->setValue(InactivityCount);
        } else {
            // Logged off for inactivity; LoggedOnUsers keeps the user.
            LogOff(LogOffBy::Inactivity);
        }
    });
}

void frmMain::tmrUrgent_Timer()
{
    trap(frmmain::kModule, QStringLiteral("tmrUrgent_Timer"), [&] {
        // Waiting events are handled before the checks, so a log-off among them is noticed and no
        // samples are shown after it.
        QCoreApplication::processEvents();
        if (!URGENT || !itemEnabled(QStringLiteral("mLogOff")))
            return;
        ClearFGrid(grdUrg);
        const QDateTime cutOff = UrgentCutOff(Clock::now(), AUTOVALURGENT);
        const QList<UrgentSample> samples = UrgentSamples(cutOff, DEPTEND, DEPTBGA, DEPTIMM);
        for (const UrgentSample& s : samples) {
            grdUrg->addItem(QString::number(s.SampleID));
            const int row = grdUrg->rows() - 1;
            for (int c = UrgHaem; c < UrgColumns; ++c) {
                // White stands for a test not asked for, red for one outstanding. Done and
                // NotLooked keep the grid's own colour and look alike on screen; the mark stored
                // as cell data below still tells them apart.
                switch (s.marks[static_cast<size_t>(c)]) {
                case UrgentMark::NotAsked:
                    grdUrg->setCellBackColor(row, c, QColor(255, 255, 255));
                    break;
                case UrgentMark::Outstanding:
                    grdUrg->setCellBackColor(row, c, QColor(255, 0, 0));
                    break;
                case UrgentMark::Done:
                case UrgentMark::NotLooked:
                    break;
                }
                grdUrg->setCellData(row, c, int(s.marks[static_cast<size_t>(c)]));
            }
        }
        FixG(grdUrg);
        grdUrg->setLeftCol(0);
    });
}

bool frmMain::checkDateFormat()
{
    // Every date reaches the database as a bound value; what is left to check
    // is that the program's own day-month-year writing is intact.
    const QString text = Format(QDate(2001, 5, 4), QStringLiteral("dd/mmm/yyyy"));
    if (text.compare(QLatin1String("04/May/2001"), Qt::CaseInsensitive) == 0)
        return true;
    PlainMessage(QStringLiteral("Date/Time Format in\nInternational Settings\nis not set correctly.\n\nCannot proceed!"));
    requestExit(0);
    return false;
}

// Drives two things at different speeds. The picture moves on at each 20-second tick, and at each
// return to frame 1, about every 80 seconds, the date writing is checked. With Auto-Refresh ticked
// and a user logged on, a tick also refills one department.
void frmMain::tmrNotPrinted_Timer()
{
    trap(frmmain::kModule, QStringLiteral("tmrNotPrinted_Timer"), [&] {
        if (++ActivityFrame > 4) {
            ActivityFrame = 1;
            if (!checkDateFormat())
                return;
        }
        Image1->setPixmap(activityPicture(ActivityFrame));
        if (!chkAutoRefresh->isChecked() || !itemEnabled(QStringLiteral("mLogOff")))
            return;
        // One department a tick spreads the queries out: five steps of 20 seconds make a full
        // round in about 100 seconds.
        if (++RefreshStep > 5)
            RefreshStep = 1;
        fillRefreshStep(RefreshStep);
    });
}

// Fills the panels of one department: 1 biochemistry, 2 haematology, 3 coagulation, 4 immunology,
// 5 endocrinology; other numbers do nothing. The timer calls it for one step at a time, a log-on
// for all five. The days typed beside Auto-Refresh limit only the queries that take them; several
// lists have no such limit.
void frmMain::fillRefreshStep(int step)
{
    const double days = Val(cmbRefreshDays->currentText());
    switch (step) {
    case 1: {
        auto fill = [](FlexGrid* g, const QList<WorkListEntry>& entries) {
            ClearFGrid(g);
            for (const WorkListEntry& e : entries)
                g->addItem(QStringList{e.label, QString::number(e.SampleID)});
            FixG(g);
            g->setLeftCol(0);
        };
        fill(gBioNoResults, BioNoResults(days));
        fill(gBioNotPrinted, BioNotPrinted(BION1, BION2));
        break;
    }
    case 2:
        // fillList() clears too, but only after the query has returned. Clearing here means a
        // failed query leaves an empty list and not the old one.
        lstHaemNotPrinted->clear();
        fillList(lstHaemNotPrinted, HaemNotPrinted(days));
        break;
    case 3:
        // Both lists are emptied before either query runs, so a failure in the first does not
        // leave old entries in the second.
        lstCoagNoResults->clear();
        lstCoagNotPrinted->clear();
        fillList(lstCoagNoResults, CoagNoResults());
        fillList(lstCoagNotPrinted, CoagNotPrinted(days));
        break;
    case 4:
        // With the department off its lists are hidden by Check_Ax(), so the queries are saved.
        if (DEPTIMM) {
            lstImmNoResults->clear();
            lstImmNotPrinted->clear();
            fillList(lstImmNoResults, ImmNoResults());
            fillList(lstImmNotPrinted, ImmNotPrinted(days));
        }
        break;
    case 5:
        if (DEPTEND) {
            lstEndNoResults->clear();
            lstEndNotPrinted->clear();
            fillList(lstEndNoResults, EndNoResults());
            fillList(lstEndNotPrinted, EndNotPrinted(days));
        }
        break;
    default:
        break;
    }
}

void frmMain::timerChk_Timer()
{
    trap(frmmain::kModule, QStringLiteral("timerChk_Timer"), [&] {
        // The 361st tick reloads the options: 361 times 10 seconds, just over an hour of the timer
        // running.
        if (++OptionReloadTicks > 360) {
            OptionReloadTicks = 0;
            LoadOptions();
        }
    });
}

void frmMain::tmrRefresh_Timer()
{
    // Counts its ticks and nothing else.
    if (++RefreshTicks > 60)
        RefreshTicks = 0;
}

// ---------------------------------------------------------------------------
// Panels

void frmMain::grdUrg_Click()
{
    trap(frmmain::kModule, QStringLiteral("grdUrg_Click"), [&] {
        const int row = grdUrg->mouseRow();
        const int col = grdUrg->mouseCol();
        // Leaves out the heading, clicks outside the cells and the blank row of an empty grid.
        if (row < grdUrg->fixedRows() || col < 0 || grdUrg->textMatrix(row, 0).isEmpty())
            return;
        if (isGroup(QStringLiteral("HistoLookUp"))) {
            iMsg(QStringLiteral("You are not allowed to view urgent samples"));
            return;
        }
        // Checked before the default tab is touched, so nothing has to be undone when there is no
        // screen to open.
        if (!hasScreenOpener(QStringLiteral("grdUrg")))
            return;
        // The entry screen opens on the clicked department's tab.
        const QString former = DEFAULTTAB;
        // The column number serves as the tab number: a click on C, column 3, opens tab 3, and a
        // click on the sample number gives 0.
        DEFAULTTAB.set(0, QString::number(col));
        // The user's own tab comes back however the screen ends.
        const auto restore = qScopeGuard([&] { DEFAULTTAB.set(0, former); });
        openScreen(QStringLiteral("grdUrg"), grdUrg->textMatrix(row, 0));
    });
}

void frmMain::gBioGrid_Click(FlexGrid* g)
{
    trap(frmmain::kModule, g->objectName() + QStringLiteral("_Click"), [&] {
        // Only a click on the heading sorts, and only when there are rows below it.
        if (g->mouseRow() < 0 || g->mouseRow() >= g->fixedRows() || g->rows() <= g->fixedRows())
            return;
        // Each grid remembers its own direction, which turns round with every heading click,
        // whichever column is clicked.
        bool& descending = g == gBioNoResults ? m_bioNoResultsDescending : m_bioNotPrintedDescending;
        descending = !descending;
        g->setCol(qMax(0, g->mouseCol()));
        g->setRow(g->fixedRows());
        g->sort(descending ? GridSort::GenericDescending : GridSort::GenericAscending);
    });
}

void frmMain::lstImmNotPrinted_Click()
{
    trap(frmmain::kModule, QStringLiteral("lstImmNotPrinted_Click"), [&] {
        // A click on any entry offers to print the whole list, one sample number to a line, not
        // just the entry clicked.
        if (iMsg(QStringLiteral("Do You want to print this!"), vbYesNo + vbQuestion) != vbYes)
            return;
        LinePrinter& p = Printer().newDocument();
        p.useDefault();
        for (int i = 0; i < lstImmNotPrinted->count(); ++i)
            p.printLine(lstImmNotPrinted->item(i)->text());
        p.endDoc();
    });
}

void frmMain::chkAutoRefresh_Click()
{
    trap(frmmain::kModule, QStringLiteral("chkAutoRefresh_Click"), [&] {
        // With no user there is nobody to store the option for; the tick then holds only for the
        // window.
        if (UserName.trimmed().isEmpty())
            return;
        const bool on = chkAutoRefresh->isChecked();
        // Changed in memory and in the user's stored options together. activate() sets the box
        // from AUTOREF, so without the first the tick would jump back at the next activation.
        AUTOREF.set(0, on);
        SetUserOption(UserName, QStringLiteral("AUTOREF"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// ---------------------------------------------------------------------------
// Events

bool frmMain::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        // m_active makes repeated activation or deactivation events harmless: the work is done
        // only on a real change.
        if (!m_active)
            activate();
        break;
    case QEvent::WindowDeactivate:
        if (m_active)
            deactivate();
        break;
    case QEvent::MouseButtonDblClick:
        // The delta set-up, for the developer's runs only.
        if (InIDE)
            openScreen(QStringLiteral("Form_DblClick"));
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    // The release is used up here, so the label does not see it as well.
    if (watched == Image1 && e->type() == QEvent::MouseButtonRelease) {
        Image1_Click();
        return true;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // Installed on the application, this filter sees the events of all its windows; only those of
    // this window reset the idle count.
    if (w && w->window() == this) {
        if (e->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(e);
            const QPoint at = me->globalPosition().toPoint();
            // Qt can send a mouse move although the pointer has not moved, for instance when
            // widgets change beneath it. Only a new position, button or modifier counts, or a
            // pointer left lying on the window could keep the user logged on.
            if (at != m_lastMouse || me->buttons() != m_lastButtons || me->modifiers() != m_lastModifiers) {
                m_lastMouse = at;
                m_lastButtons = me->buttons();
                m_lastModifiers = me->modifiers();
                userActivity();
            }
        } else if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) {
            userActivity();
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void frmMain::closeEvent(QCloseEvent* e)
{
    // Ending the program may close the window a second time; the connections are then already
    // closed and the event is simply accepted.
    if (m_closing) {
        e->accept();
        return;
    }
    m_closing = true;
    // The timers stop before the connections close, so no tick can query a closed database.
    deactivate();
    trap(frmmain::kModule, QStringLiteral("Form_Unload"), [] { CloseConnections(); });
    e->accept();
    // The program ends with its window; screens still loaded are dropped.
    requestExit(0);
}

#include "moc_frmMain.cpp"
