// The microbiology sample screen: layout, opening, the sample number, tabs,
// loading a sample, the result save buttons and stepping through numbers.
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "frame/widgets/ControlUtils.h"
#include "micro/screens/MicroEvents.h"
#include "micro/screens/UrineSection.h"
#include "frame/core/CellsState.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Settings.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basSharedRows.h"
#include "frame/core/basText.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/core/TextWidths.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "micro/MicroSite.h"
#include "micro/PrintValidLog.h"
#include "micro/LockStatus.h"
#include "micro/FaecesWorksheet.h"
#include "frame/core/UserStore.h"
#include "micro/basMicro.h"
#include <QCheckBox>
#include <utility>
#include <QComboBox>
#include <QCursor>
#include <QTimer>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace frmEditMicrobiologyNewFile {

// Told when the results of a save could not be stored (the failure itself is in the error log).
const QString ResultsNotSavedText = QStringLiteral("The results could not be saved.");

// The single-test tabs: leaving one with unsaved edits saves all six.
bool isSingleTestTab(int tab)
{
    return tab == TabFOB || tab == TabRotaAdeno || tab == TabRSV || tab == TabCDiff || tab == TabOP ||
           tab == TabHPylori;
}

// Tabs whose validate button shows.
bool showsValidate(int tab)
{
    return tab != TabDemographics && tab != TabIdentification && tab != TabFaeces && tab != TabBloodCulture;
}

QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The two images of the lock buttons, under the keys the buttons carry in
// their "imageKey" property: "Key" (unlocked, a press locks) and "Locked".
QIcon lockImage(bool locked)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 70, 20), 1.5));
    if (locked) {
        p.setBrush(QColor(200, 160, 40));
        p.drawRect(QRectF(3, 7, 10, 7));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(5, 2, 6, 9), 0, 180 * 16);
    } else {
        p.setBrush(QColor(220, 180, 60));
        p.drawEllipse(QRectF(1, 5, 6, 6));
        p.drawLine(QPointF(7, 8), QPointF(15, 8));
        p.drawLine(QPointF(12, 8), QPointF(12, 11));
        p.drawLine(QPointF(14, 8), QPointF(14, 11));
    }
    return QIcon(pm);
}

QString designLockCaption(int tab)
{
    return tab == TabRedSub ? QStringLiteral("Un&lock Result") : QStringLiteral("Unlock Result");
}

// Tabs with a validation frame and a validated mark.
bool hasValidFrame(int tab)
{
    return tab == TabUrine || (tab >= TabCS && tab <= TabOP) || tab == TabHPylori;
}

QToolButton* arrow(const QString& name, Qt::ArrowType a, const QString& tip)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    if (a != Qt::NoArrow)
        b->setArrowType(a);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace frmEditMicrobiologyNewFile

frmEditMicrobiologyNew::frmEditMicrobiologyNew(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEditMicrobiologyNew"));
    setWindowTitle(QStringLiteral("Quorvane - Microbiology"));
    for (int t = 1; t < MicroTabCount; ++t)
        if (t != TabFaeces) {
            cmdLock[size_t(t)] = frmEditMicrobiologyNewFile::button(QStringLiteral("cmdLock_%1").arg(t),
                                                                    frmEditMicrobiologyNewFile::designLockCaption(t));
            connect(cmdLock[size_t(t)], &QPushButton::clicked, this, [this, t] { cmdLock_Click(t); });
        }
    for (int t = 1; t < MicroTabCount; ++t) {
        const bool short_ = t == TabUrine || t == TabCS;
        if (frmEditMicrobiologyNewFile::hasValidFrame(t)) {
            fraValid[size_t(t)] = new QWidget;
            fraValid[size_t(t)]->setObjectName(QStringLiteral("fraValid_%1").arg(t));
            lblValid[size_t(t)] = new QLabel(short_ ? QStringLiteral("V") : QStringLiteral("Valid"));
            lblValid[size_t(t)]->setObjectName(QStringLiteral("lblValid_%1").arg(t));
            lblValid[size_t(t)]->setVisible(false);
        }
        if (frmEditMicrobiologyNewFile::hasValidFrame(t) || t == TabBloodCulture) {
            lblPrinted[size_t(t)] = new QLabel(short_ ? QStringLiteral("P") : QStringLiteral("Printed"));
            lblPrinted[size_t(t)]->setObjectName(QStringLiteral("lblPrinted_%1").arg(t));
            lblPrinted[size_t(t)]->setVisible(false);
        }
    }
    buildReportControls();
    m_sections = CreateMicroSections(*this);
    buildScreen();
    connectHandlers();
    watchEdits();
    // Room for the patient's details and a culture's grids without scrolling
    // on a small display.
    resize(QSize(1240, 740).expandedTo(sizeHint()).boundedTo(QSize(1260, 760)));
    Form_Load();
}

frmEditMicrobiologyNew::~frmEditMicrobiologyNew() = default;

// ------------------------------------------------------------------ layout

void frmEditMicrobiologyNew::buildScreen()
{
    auto* top = new QVBoxLayout(this);

    auto* fraSampleID = new QWidget;
    fraSampleID->setObjectName(QStringLiteral("fraSampleID"));
    auto* bar = new QHBoxLayout(fraSampleID);
    bar->setContentsMargins(0, 0, 0, 0);
    txtSampleID = new QLineEdit;
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    txtSampleID->setMaxLength(8);
    txtSampleID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtSampleID));
    UpDown1_up = frmEditMicrobiologyNewFile::arrow(QStringLiteral("UpDown1_up"), Qt::UpArrow, QString());
    UpDown1_down = frmEditMicrobiologyNewFile::arrow(QStringLiteral("UpDown1_down"), Qt::DownArrow, QString());
    cMRU = new QComboBox;
    cMRU->setObjectName(QStringLiteral("cMRU"));
    cMRU->setMinimumWidth(110);
    cmbSiteSearch = new QComboBox;
    cmbSiteSearch->setObjectName(QStringLiteral("cmbSiteSearch"));
    imgLast = frmEditMicrobiologyNewFile::arrow(QStringLiteral("imgLast"), Qt::NoArrow,
                                                QStringLiteral("Latest sample of this site"));
    imgLast->setText(QStringLiteral(">|"));
    iRelevant[0] = frmEditMicrobiologyNewFile::arrow(QStringLiteral("iRelevant_0"), Qt::LeftArrow,
                                                     QStringLiteral("Previous sample of this site"));
    iRelevant[1] = frmEditMicrobiologyNewFile::arrow(QStringLiteral("iRelevant_1"), Qt::RightArrow,
                                                     QStringLiteral("Next sample of this site"));
    bar->addWidget(new QLabel(QStringLiteral("Sample ID")));
    bar->addWidget(txtSampleID);
    bar->addWidget(UpDown1_up);
    bar->addWidget(UpDown1_down);
    bar->addWidget(new QLabel(QStringLiteral("MRU")));
    bar->addWidget(cMRU);
    bar->addWidget(cmbSiteSearch);
    bar->addWidget(iRelevant[0]);
    bar->addWidget(iRelevant[1]);
    bar->addWidget(imgLast);
    bar->addStretch();
    top->addWidget(fraSampleID);

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    m_pages[0] = buildDemographicsTab();
    // Pages scroll rather than make the screen taller than a small display.
    SSTab1->addTab(ScrollingPage(m_pages[0]), microTab(0).caption);
    for (const auto& s : m_sections) {
        m_pages[size_t(s->tab())] = s->page();
        SSTab1->addTab(ScrollingPage(s->page()), microTab(s->tab()).caption);
    }
    SSTab1->setTabText(TabOP, QStringLiteral("O/P"));
    m_visible.fill(true);
    auto* middle = new QHBoxLayout;
    middle->addWidget(SSTab1, 1);
    middle->addWidget(buildSideButtons());
    top->addLayout(middle, 1);

    // The audit boxes are shared by all tabs; each tab's filler shows those it fills.
    auto* audit = new QHBoxLayout;
    txtWhoValidated = new QLineEdit;
    txtWhoValidated->setObjectName(QStringLiteral("txtWhoValidated"));
    txtWhoPrinted = new QLineEdit;
    txtWhoPrinted->setObjectName(QStringLiteral("txtWhoPrinted"));
    for (QLineEdit* e : {txtWhoSaved, txtWhoValidated, txtWhoPrinted}) {
        e->setReadOnly(true);
        e->setVisible(false);
        audit->addWidget(e);
    }
    top->addLayout(audit);

    auto* buttons = new QHBoxLayout;
    cmdSaveMicro = frmEditMicrobiologyNewFile::button(QStringLiteral("cmdSaveMicro"), QStringLiteral("&Save Details"));
    cmdSaveHold = frmEditMicrobiologyNewFile::button(QStringLiteral("cmdSaveHold"), QStringLiteral("Save && Hold"));
    cmdValidateMicro =
        frmEditMicrobiologyNewFile::button(QStringLiteral("cmdValidateMicro"), QStringLiteral("&Validate"));
    mnuListsTabSetup =
        frmEditMicrobiologyNewFile::button(QStringLiteral("mnuListsTabSetup"), QStringLiteral("Tab S&etup"));
    mnuListsMessages =
        frmEditMicrobiologyNewFile::button(QStringLiteral("mnuListsMessages"), QStringLiteral("&Messages"));
    bCancel = frmEditMicrobiologyNewFile::button(QStringLiteral("bCancel"), QStringLiteral("&Cancel"));
    pBar = new QProgressBar;
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setMaximumWidth(120);
    for (QWidget* w : std::initializer_list<QWidget*>{mnuListsTabSetup, mnuListsMessages, mnuListsTitles, cmdValidateMicro, cmdSaveHold,
                                                      cmdSaveMicro, pBar, bCancel})
        buttons->addWidget(w);
    top->addLayout(buttons);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1_3 = new QLabel;
    StatusBar1_3->setObjectName(QStringLiteral("StatusBar1_3"));
    StatusBar1->addWidget(StatusBar1_3);
    top->addWidget(StatusBar1);
    setCancelButton(bCancel);
}

void frmEditMicrobiologyNew::connectHandlers()
{
    onLostFocus(txtSampleID, [this] { txtSampleID_LostFocus(); });
    m_pointerHelp = {txtSampleID->parentWidget(), txtSampleID, UpDown1_up, UpDown1_down, iRelevant[0], iRelevant[1]};
    for (QObject* o : m_pointerHelp)
        o->installEventFilter(this);
    connect(txtSampleID, &QLineEdit::returnPressed, this, [this] { txtSampleID_LostFocus(); });
    connect(UpDown1_up, &QToolButton::clicked, this, [this] { UpDown1_Click(true); });
    connect(UpDown1_down, &QToolButton::clicked, this, [this] { UpDown1_Click(false); });
    connect(cMRU, qOverload<int>(&QComboBox::activated), this, [this](int i) { cMRU_Click(i); });
    connect(imgLast, &QToolButton::clicked, this, [this] { imgLast_Click(); });
    connect(iRelevant[0], &QToolButton::clicked, this, [this] { iRelevant_Click(0); });
    connect(iRelevant[1], &QToolButton::clicked, this, [this] { iRelevant_Click(1); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) {
        if (m_loading)
            return;
        const int previous = m_shownTab;
        m_shownTab = currentTab();
        SSTab1_Click(previous);
    });
    connectReportHandlers();
    connect(cmdSaveMicro, &QPushButton::clicked, this, [this] { cmdSaveMicro_Click(); });
    connect(cmdSaveHold, &QPushButton::clicked, this, [this] { cmdSaveHold_Click(); });
    connect(cmdValidateMicro, &QPushButton::clicked, this, [this] { cmdValidateMicro_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] {
        resetInactivity();
        unload();
    });
    enableForOpener(mnuListsTabSetup, MicroSideScreens::tabSetup);
    connect(mnuListsTabSetup, &QPushButton::clicked, this, [] { callOpener(MicroSideScreens::tabSetup); });
    enableForOpener(mnuListsMessages, MicroSideScreens::confirmMessages);
    connect(mnuListsMessages, &QPushButton::clicked, this, [] { callOpener(MicroSideScreens::confirmMessages); });
    for (int i = 0; i < 3; ++i)
        connect(cmdObserva[size_t(i)], &QPushButton::clicked, this, [this, i] {
            trap(MicroScreenModule, QStringLiteral("cmdObserva_Click"), [&] {
                // A blood culture's bottles are ordered on their own tab.
                if (i == 0 && cmbSite->currentText().toUpper() == QLatin1String("BLOOD CULTURE")) {
                    SSTab1->setCurrentIndex(TabBloodCulture);
                    return;
                }
                GetSampleIDWithOffset();
                if (SampleIDWithOffset == 0)
                    return;
                OrderOnObserva(txtSampleID->text());
                for (QPushButton* b : cmdObserva)
                    b->setText(IsObservaOrdered(txtSampleID->text()) ? QStringLiteral("Requested")
                                                                    : QStringLiteral("Observa"));
            });
        });
}

// ------------------------------------------------------------------ opening and closing

void frmEditMicrobiologyNew::Form_Load()
{
    trap(MicroScreenModule, QStringLiteral("Form_Load"), [&] {
        ObservaEnabled = GetOptionSetting(QStringLiteral("ObservaInUse"), QStringLiteral("0")) != QLatin1String("0");
        HealthlinkOnValidate =
            GetOptionSetting(QStringLiteral("ReleaseToHealthlinkOnValidate"), QStringLiteral("0")) != QLatin1String("0");
        Bactek3DEnabled = GetOptionSetting(QStringLiteral("Bactek3DInUse"), QStringLiteral("0")) != QLatin1String("0");
        for (QPushButton* b : cmdObserva)
            b->setVisible(ObservaEnabled);
        applySiteLayout();
        FillSites();
        FillDemographicLists();
        FillMSandConsultantComment();
        FillMRU(cMRU);
        dtRunDate->setDate(Clock::now().date());
        dtSampleDate->setDate(Clock::now().date());
        // The opening number: a forced one, else the workstation's last used.
        m_forcedShown = ForcedSID != 0;
        txtSampleID->setText(ForcedSID != 0 ? Format(ForcedSID)
                                            : GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedMicro"),
                                                         QStringLiteral("1")));
        LoadAllDetails();
        setResultButtons(false);
        setDemographicButtons(false);
        cmdValidateMicro->setEnabled(true);
        cmdValidateMicro->setVisible(currentTab() != TabDemographics);
        enableInactivityClose(pBar, 600);
    });
}

void frmEditMicrobiologyNew::Form_Activate()
{
    resetInactivity();
    // A number forced by the outstanding-work list after the screen was made.
    if (ForcedSID != 0 && !m_forcedShown) {
        m_forcedShown = true;
        txtSampleID->setText(Format(ForcedSID));
        LoadAllDetails();
        setResultButtons(false);
        setDemographicButtons(false);
    }
}

// Unsaved results: a pointer that comes to the sample number is taken to
// "Save Details", which lights up for half a second.
void frmEditMicrobiologyNew::MoveCursorToSaveButton()
{
    QCursor::setPos(cmdSaveMicro->mapToGlobal(QPoint(cmdSaveMicro->width() / 2, cmdSaveMicro->height() / 2)));
    cmdSaveMicro->setStyleSheet(QStringLiteral("background-color: yellow"));
    QTimer::singleShot(500, cmdSaveMicro, [b = cmdSaveMicro] { b->setStyleSheet(QString()); });
}

void frmEditMicrobiologyNew::Form_Deactivate()
{
    resetInactivity();
}

bool frmEditMicrobiologyNew::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Enter && m_pointerHelp.contains(watched) && cmdSaveMicro->isEnabled())
        MoveCursorToSaveButton();
    if (watched == txtSex && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)) {
        txtSex_Click();
        return true;
    }
    if (commentEvent(watched, e))
        return true;
    return Screen::eventFilter(watched, e);
}

bool frmEditMicrobiologyNew::Form_QueryUnload()
{
    // The inactivity close goes without asking: nobody is there to answer.
    // Escape, Cancel and the close box have passed the screen's guard.
    return true;
}

void frmEditMicrobiologyNew::Form_Unload()
{
    SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedMicro"), txtSampleID->text());
    PrintToPrinter.clear();
    ForcedSID = 0;
}

void frmEditMicrobiologyNew::applySiteLayout()
{
    const bool brenlowLike = SiteIs(QStringLiteral("Brenlow")) ||
                             HospName[0].toUpper() == QLatin1String("DEMONSTRATION");
    const bool dranwickLike = SiteIs(QStringLiteral("Dranwick")) || SiteIs(QStringLiteral("Velmoor"));
    if (brenlowLike || dranwickLike)
        lblChartNumber->setText(initial2upper(HospName[0]) + QStringLiteral(" Chart #"));
    lblAandE->setVisible(!brenlowLike);
    txtAandE->setVisible(!brenlowLike);
}

// ------------------------------------------------------------------ the sample number

qint64 frmEditMicrobiologyNew::typedNumber() const
{
    return TypedMicroNumber(txtSampleID->text());
}

void frmEditMicrobiologyNew::GetSampleIDWithOffset()
{
    // A number typed over the sample on show and not yet taken (the box not
    // left: a save by its Alt key, a toolbar button) names no sample of the
    // screen: every action is on the sample shown, and the box says so again.
    // With none on show the actions have no sample, and the box is empty.
    if (SampleIDWithOffset == 0) {
        if (!txtSampleID->text().isEmpty())
            txtSampleID->clear();
        return;
    }
    if (StoredMicroNumber(txtSampleID->text()) != SampleIDWithOffset)
        txtSampleID->setText(QString::number(SampleIDWithOffset - qint64(MICROOFFSET())));
}

qint64 frmEditMicrobiologyNew::shownSample()
{
    GetSampleIDWithOffset();
    return SampleIDWithOffset;
}

void frmEditMicrobiologyNew::txtSampleID_LostFocus()
{
    trap(MicroScreenModule, QStringLiteral("txtSampleID_LostFocus"), [&] {
        const qint64 typed = typedNumber();
        txtSampleID->setText(QString::number(typed));
        if (typed == 0 || StoredMicroNumber(txtSampleID->text()) == 0)
            return;
        if (!askToSaveChanges())
            return;
        LoadAllDetails();
        setResultButtons(false);
        setDemographicButtons(false);
    });
}

int frmEditMicrobiologyNew::currentTab() const
{
    return SSTab1->currentIndex();
}

MicroSection* frmEditMicrobiologyNew::section(int tab) const
{
    if (tab < 1 || tab >= MicroTabCount)
        return nullptr;
    return m_sections[size_t(tab - 1)].get();
}

void frmEditMicrobiologyNew::setTabVisible(int tab, bool visible)
{
    visible = visible || m_holdsResult[size_t(tab)];
    m_visible[size_t(tab)] = visible;
    SSTab1->setTabVisible(tab, visible);
}

bool frmEditMicrobiologyNew::tabVisible(int tab) const
{
    return m_visible[size_t(tab)];
}

// The sample's load reads every section, and a tab's first opening after it
// reads its section again: both offer the lock button by what is stored now,
// so a result stored at another workstation in between (an H. pylori without
// its colours is read again at every first opening) comes with its lock, and
// one removed in between takes the button away.
bool frmEditMicrobiologyNew::readSection(int tab, bool& stored, bool lockReadAfter)
{
    MicroSection* s = section(tab);
    QPushButton* lock = cmdLock[size_t(tab)];
    if (lock)
        lock->setVisible(false);
    s->setEntryEnabled(true);
    const bool hasData = s->load();
    stored = hasData || s->holdsStoredValue();
    if (stored && lock && tab != TabFluids) {
        lock->setVisible(true);
        if (!lockReadAfter)
            LoadLockStatus(tab);
    }
    return hasData;
}

void frmEditMicrobiologyNew::GetTabsFromSetUp()
{
    trap(MicroScreenModule, QStringLiteral("GetTabsFromSetUp"), [&] {
        const auto shown = TabsForSite(cmbSite->currentText());
        for (int t = 1; t < MicroTabCount; ++t)
            setTabVisible(t, shown[size_t(t)]);
    });
}

// Every section is loaded, whether or not the site or the faecal order shows
// its tab: a result stored in it (a C. difficile toxin the order left out, a
// urine on a wound sample) is never hidden. Its data shows the tab and fixes
// the site.
void frmEditMicrobiologyNew::loadSection(int tab, bool setsFlag)
{
    trap(MicroScreenModule, QStringLiteral("LoadAllDetails"), [&] {
        bool stored = false;
        const bool hasData = readSection(tab, stored);
        if (stored) {
            m_holdsResult[size_t(tab)] = true;
            setTabVisible(tab, true);
        }
        if (tab == TabIdentification) {
            m_loaded[size_t(tab)] = hasData;
            return;
        }
        if (!hasData)
            return;
        SSTab1->setTabText(tab, CaptionWithData(tab, sectionMarks(microTab(tab).letter)));
        if (setsFlag)
            m_loaded[size_t(tab)] = true;
        cmbSite->setEnabled(false);
    });
}

void frmEditMicrobiologyNew::LoadAllDetails()
{
    // The number in the box is the sample to show from now on.
    const qint64 typed = StoredMicroNumber(txtSampleID->text());
    if (typed == 0)
        return;
    SampleIDWithOffset = typed;
    m_holdsResult.fill(false);
    m_validRead.fill(false);
    m_lockRead.fill(false);
    m_loading = true;
    m_oneReadPerLoad = true;
    m_loadLocks.reset();
    m_loadLog.reset();
    m_releasedAtLoad.reset();
    trap(MicroScreenModule, QStringLiteral("LoadAllDetails"), [&] {
        const int remembered = currentTab();
        for (int t = 1; t < MicroTabCount; ++t)
            SSTab1->setTabText(t, microTab(t).caption);
        ClearDemographics();
        LoadDemographics();
        for (QPushButton* b : cmdObserva)
            b->setText(IsObservaOrdered(txtSampleID->text()) ? QStringLiteral("Requested") : QStringLiteral("Observa"));
        GetTabsFromSetUp();
        LoadFaecalOrders();
        m_loaded.fill(false);
        for (const auto& s : m_sections)
            s->clear();

        loadSection(TabUrine, false); // loaded again when the tab is first opened
        loadSection(TabFOB, true);
        loadSection(TabRotaAdeno, true);
        loadSection(TabCDiff, true);
        loadSection(TabOP, true);
        loadSection(TabFaeces, true);
        loadSection(TabHPylori, true);
        loadSection(TabFluids, false);
        cmdBloodCulture_1->setVisible(SiteIs(QStringLiteral("Brenlow")));
        loadSection(TabBloodCulture, false);
        loadSection(TabIdentification, true);
        loadSection(TabCS, true);
        LoadComments();
        loadSection(TabRSV, false);
        loadSection(TabRedSub, false);

        if (remembered >= 0 && tabVisible(remembered))
            SSTab1->setCurrentIndex(remembered);
        else
            SSTab1->setCurrentIndex(TabDemographics);
        m_shownTab = currentTab();
        setResultButtons(false);
        ShowPrintValidFlags();
        CheckValidStatus(m_shownTab);
        FillNamesForTab(m_shownTab);
        txtSampleID->selectAll();

        for (QPushButton* b : cmdObserva)
            b->setVisible(false);
        if (ObservaEnabled) {
            const bool urine = cmbSite->currentText().toUpper() == QLatin1String("URINE");
            cmdObserva[1]->setVisible(urine);
            cmdObserva[0]->setVisible(!urine);
            cmdObserva[2]->setVisible(!urine);
        }
        lblFinal_Click();
        CheckReportReleasetoWard();
        CheckButtonMarks();
        txtNoCopies->setText(cmbSite->currentText().toUpper().contains(QLatin1String("MRSA"))
                                 ? GetOptionSetting(QStringLiteral("MRSADefaultCopies"), QStringLiteral("1"))
                                 : QStringLiteral("1"));
    });
    m_loading = false;
    m_oneReadPerLoad = false;
    m_loadLocks.reset();
    m_loadLog.reset();
    m_releasedAtLoad.reset();
}

// ------------------------------------------------------------------ tabs

void frmEditMicrobiologyNew::SSTab1_Click(int previousTab)
{
    trap(MicroScreenModule, QStringLiteral("SSTab1_Click"), [&] {
        GetSampleIDWithOffset();
        // Leaving a single-test tab saves the six single tests together, and
        // leaving the demographics saves them, without a question; the edits
        // of any other tab left are asked about.
        bool singleChanged = false;
        for (int t : {TabFOB, TabRotaAdeno, TabRSV, TabCDiff, TabOP, TabHPylori})
            singleChanged = singleChanged || sectionChanged(t);
        const auto stay = [&] {
            const bool wasLoading = std::exchange(m_loading, true);
            SSTab1->setCurrentIndex(previousTab);
            m_shownTab = currentTab();
            m_loading = wasLoading;
        };
        // A save that failed (told) keeps the tab left on show, its typing unstored.
        if (frmEditMicrobiologyNewFile::isSingleTestTab(previousTab) && singleChanged && !SaveSingleTests()) {
            stay();
            return;
        }
        if (previousTab == TabDemographics && demographicsChangedMark())
            SaveDemographics();
        if (!askToSaveChanges()) {
            // Cancel, or a save refused: the tab left stays on show.
            stay();
            return;
        }
        const int tab = currentTab();
        cmdValidateMicro->setVisible(frmEditMicrobiologyNewFile::showsValidate(tab));
        MicroSection* s = section(tab);
        if (s) {
            const bool everyTime = tab == TabRedSub || tab == TabRSV || tab == TabFluids;
            if (everyTime || !m_loaded[size_t(tab)]) {
                bool stored = false;
                const bool hasData = readSection(tab, stored, true); // the lock is read below for every tab
                if (tab == TabUrine && hasData)
                    SSTab1->setTabText(tab, CaptionWithData(tab, LoadPrintValid(SampleIDWithOffset, QChar('U'))));
                if (!everyTime && tab != TabBloodCulture)
                    m_loaded[size_t(tab)] = true;
            }
        }
        ShowPrintValidFlags();
        LoadLockStatus(tab);
        CheckValidStatus(tab);
        FillNamesForTab(tab);
        setResultButtons(false);
    });
}

bool frmEditMicrobiologyNew::LoadLockStatus(int tab)
{
    bool locked = false;
    if (tab == TabDemographics || tab == TabFaeces || tab == TabBloodCulture || !section(tab))
        return false;
    trap(MicroScreenModule, QStringLiteral("LoadLockStatus"), [&] {
        if (m_oneReadPerLoad) {
            if (!m_loadLocks)
                m_loadLocks = SectionLocks(SampleIDWithOffset);
            locked = m_loadLocks->value(tab);
        } else {
            locked = IsSectionLocked(SampleIDWithOffset, tab);
        }
        m_lockRead[size_t(tab)] = locked;
        showLockState(tab, locked);
        section(tab)->setEntryEnabled(!locked);
    });
    return locked;
}

void frmEditMicrobiologyNew::UpdateLockStatus(qint64 sampleId, bool lock, int tab)
{
    trap(MicroScreenModule, QStringLiteral("UpdateLockStatus"), [&] {
        // The button shows the lock as stored: one that could not be stored is told.
        if (!writeOrTell(MicroScreenModule, QStringLiteral("UpdateLockStatus"),
                         cmdLock[size_t(tab)] ? cmdLock[size_t(tab)]->text() : QStringLiteral("Lock Result"),
                         [&] { StoreSectionLock(sampleId, tab, lock); }))
            return;
        m_lockRead[size_t(tab)] = lock;
        showLockState(tab, lock);
        section(tab)->setEntryEnabled(!lock);
    });
}

void frmEditMicrobiologyNew::showLockState(int tab, std::optional<bool> locked)
{
    QPushButton* b = cmdLock[size_t(tab)];
    if (!b)
        return;
    m_lockShown[size_t(tab)] = locked;
    if (!locked) {
        b->setText(frmEditMicrobiologyNewFile::designLockCaption(tab));
        return;
    }
    b->setText(*locked ? QStringLiteral("Un&Lock Result") : QStringLiteral("&Lock Result"));
    b->setIcon(frmEditMicrobiologyNewFile::lockImage(*locked));
    b->setProperty("imageKey", *locked ? QStringLiteral("Locked") : QStringLiteral("Key"));
}

// A press locks when the button offers to lock; a button still showing its
// design caption stores the unlocked state.
void frmEditMicrobiologyNew::cmdLock_Click(int tab)
{
    if (!cmdLock[size_t(tab)] || SampleIDWithOffset == 0)
        return;
    const std::optional<bool> shown = m_lockShown[size_t(tab)];
    const bool locking = shown.has_value() && !*shown;
    // A locked section takes no save: entries not yet stored are asked about
    // before the lock, never left on show as if another workstation had
    // locked the section under them.
    if (locking && !askToSaveChanges())
        return;
    UpdateLockStatus(shownSample(), locking, tab);
}

// The single-test tabs follow the sample's faecal order when it has one.
void frmEditMicrobiologyNew::LoadFaecalOrders()
{
    trap(MicroScreenModule, QStringLiteral("LoadFaecalOrders"), [&] {
        GetSampleIDWithOffset();
        if (const auto tabs = FaecalOrderTabs(SampleIDWithOffset))
            for (auto it = tabs->cbegin(); it != tabs->cend(); ++it)
                setTabVisible(it.key(), it.value());
    });
}

void frmEditMicrobiologyNew::ShowUnlock(int tab)
{
    markResultsChanged();
    if (QPushButton* b = cmdLock[size_t(tab)]) {
        b->setVisible(true);
        showLockState(tab, false);
    }
}

bool frmEditMicrobiologyNew::SaveSingleTests()
{
    resetInactivity();
    GetSampleIDWithOffset();
    // Each test is its own save: a failing one leaves the others stored. A
    // validated test (here or at another workstation since the load) is not
    // written over by leaving another test's tab.
    // A test validated or locked at another workstation since it was shown
    // is refused in its own sentence, the typing kept.
    // A test that failed for another reason is told by the save itself; the
    // run stops there, the typing kept with the save buttons lit: they must
    // not look as after a save.
    bool failed = false;
    for (int t : {TabFOB, TabRotaAdeno, TabCDiff, TabOP, TabHPylori, TabRSV}) {
        MicroSection* s = section(t);
        if (s->isValidated())
            continue;
        const std::optional<SectionAsRead> asRead =
            s->hasChanges() ? std::optional<SectionAsRead>(sectionAsRead(t)) : std::nullopt;
        bool refused = false;
        if (SaveOrTell(MicroScreenModule, QStringLiteral("SaveSingleTests"), QStringLiteral("microbiology sample"),
                       txtSampleID->text(), [&] { StoreSectionResults(asRead, [&] { s->saveWithOthers(); }); },
                       [&] {
                           refused = true;
                           showSectionStateAgain(t);
                       },
                       {m_sectionLocks}))
            s->takeSaved();
        else if (!refused) {
            failed = true;
            break;
        }
    }
    setResultButtons(failed);
    return !failed;
}

void frmEditMicrobiologyNew::SetUnlockButtons(bool validated)
{
    for (int t : {1, 4, 5, 6, 7, 8, 9, 10, 11})
        cmdLock[size_t(t)]->setVisible(!validated);
    section(TabCS)->setEntryEnabled(!validated);
}

bool frmEditMicrobiologyNew::CheckValidStatus(int tab)
{
    m_sectionValidated = false;
    cmdValidateMicro->setText(QStringLiteral("&Validate"));
    // The blood-culture tab is validated on its own screen: never shown here.
    if (tab == TabBloodCulture || GetMicroSection(tab).isEmpty())
        return false;
    bool valid = false;
    trap(MicroScreenModule, QStringLiteral("CheckValidStatus"), [&] {
        if (fraValid[size_t(tab)])
            fraValid[size_t(tab)]->setEnabled(true);
        if (lblValid[size_t(tab)])
            lblValid[size_t(tab)]->setVisible(false);
        if (lblPrinted[size_t(tab)])
            lblPrinted[size_t(tab)]->setVisible(false);
        const SectionMarks marks = sectionMarks(GetMicroSection(tab).at(0));
        valid = !marks.valid.isEmpty();
        m_validRead[size_t(tab)] = valid;
        if (valid) {
            if (fraValid[size_t(tab)])
                fraValid[size_t(tab)]->setEnabled(false);
            if (lblValid[size_t(tab)])
                lblValid[size_t(tab)]->setVisible(true);
            m_sectionValidated = true;
            cmdValidateMicro->setText(QStringLiteral("Un&Validate"));
        }
        if (!marks.printed.isEmpty() && lblPrinted[size_t(tab)])
            lblPrinted[size_t(tab)]->setVisible(true);
    });
    return valid;
}

SectionAsRead frmEditMicrobiologyNew::sectionAsRead(int tab) const
{
    SectionAsRead s;
    s.sample = SampleIDWithOffset;
    s.tab = tab;
    s.letter = GetMicroSection(tab);
    if (tab > 0 && tab < MicroTabCount) {
        s.valid = m_validRead[size_t(tab)];
        s.locked = m_lockRead[size_t(tab)];
    }
    return s;
}

void frmEditMicrobiologyNew::showSectionStateAgain(int tab)
{
    const bool wasLoading = std::exchange(m_loading, true);
    ShowPrintValidFlags();
    if (tab != currentTab())
        CheckValidStatus(tab);
    CheckValidStatus(currentTab());
    if (cmdLock[size_t(tab)] && tab != TabFluids && LoadLockStatus(tab))
        cmdLock[size_t(tab)]->setVisible(true);
    m_loading = wasLoading;
}

void frmEditMicrobiologyNew::takeSideScreenWrites()
{
    if (SampleIDWithOffset == 0)
        return;
    reloadCommentsKeepingTyped(QString());
    const bool wasLoading = std::exchange(m_loading, true);
    for (int t : {TabIdentification, TabCS})
        if (MicroSection* s = section(t); s && !s->hasChanges())
            loadSection(t, true);
    m_loading = wasLoading;
    showSectionStateAgain(currentTab());
}

SectionMarks frmEditMicrobiologyNew::sectionMarks(QChar letter)
{
    if (!m_oneReadPerLoad || letter.isNull())
        return LoadPrintValid(SampleIDWithOffset, letter);
    if (!m_loadLog)
        m_loadLog = LoadPrintValidLog(SampleIDWithOffset);
    return m_loadLog->marks(letter);
}

QList<PrintValidRow> frmEditMicrobiologyNew::printValidRows()
{
    if (!m_oneReadPerLoad)
        return PrintValidMarks(SampleIDWithOffset);
    if (!m_loadLog)
        m_loadLog = LoadPrintValidLog(SampleIDWithOffset);
    return m_loadLog->rows();
}

void frmEditMicrobiologyNew::ShowPrintValidFlags()
{
    trap(MicroScreenModule, QStringLiteral("ShowPrintValidFlags"), [&] {
        for (int t : {1, 4, 5, 6, 7, 8, 10, 11, 13})
            lblValid[size_t(t)]->setVisible(false);
        // Only the urine, culture and H. pylori entries follow every
        // section's state here; the others follow their own tab's check.
        for (int t : {TabUrine, TabCS, TabHPylori})
            fraValid[size_t(t)]->setEnabled(true);
        static const QString letters = QStringLiteral("UDFARVGOY");
        static const int tabs[] = {TabUrine, TabCS, TabFOB, TabRotaAdeno, TabRedSub, TabRSV, TabCDiff, TabOP, TabHPylori};
        const QList<PrintValidRow> rows = printValidRows();
        // Every section's validation as read now, also of the sections whose
        // marks are not shown here (fluids, blood culture).
        for (int t = 1; t < MicroTabCount; ++t) {
            const QString letter = GetMicroSection(t);
            m_validRead[size_t(t)] = false;
            for (const PrintValidRow& r : rows)
                if (!letter.isEmpty() && r.letter.compare(letter, Qt::CaseInsensitive) == 0 && r.valid)
                    m_validRead[size_t(t)] = true;
        }
        for (const PrintValidRow& r : rows) {
            const QString& letter = r.letter;
            const int i = letter.size() == 1 ? int(letters.indexOf(letter)) : -1;
            if (i < 0)
                continue;
            const int t = tabs[i];
            if (r.valid) {
                lblValid[size_t(t)]->setVisible(true);
                if (t == TabUrine || t == TabCS || t == TabHPylori)
                    fraValid[size_t(t)]->setEnabled(false);
            }
            if (r.printed)
                lblPrinted[size_t(t)]->setVisible(true);
        }
    });
}

void frmEditMicrobiologyNew::FillNamesForTab(int tab)
{
    txtWhoSaved->setVisible(false);
    txtWhoValidated->setVisible(false);
    txtWhoPrinted->setVisible(false);
    if (tab == TabDemographics)
        FillNameDemographics();
    else if (MicroSection* s = section(tab))
        s->fillNames();
}

void frmEditMicrobiologyNew::FillNameValidPrinted(QChar letter)
{
    trap(MicroScreenModule, QStringLiteral("FillNamesForTab"), [&] {
        const std::optional<SectionAudit> audit = LoadSectionAudit(SampleIDWithOffset, letter);
        if (!audit)
            return;
        const QString when = QStringLiteral("dd/mmm/yyyy hh:mm:ss");
        if (!audit->validatedBy.isEmpty()) {
            txtWhoValidated->setText(QStringLiteral("Validated By ") + audit->validatedBy + QStringLiteral(" On ") +
                                     Format(audit->validatedAt, when));
            txtWhoValidated->setVisible(true);
        }
        if (!audit->printedBy.isEmpty()) {
            txtWhoPrinted->setText(QStringLiteral("Printed By ") + audit->printedBy + QStringLiteral(" On ") +
                                   Format(audit->printedAt, when));
            txtWhoPrinted->setVisible(true);
        }
    });
}

void frmEditMicrobiologyNew::cmdValidateMicro_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdValidateMicro_Click"), [&] {
        static const char* const names[] = {"DEMOGRAPHICS", "URINE", "IDENTIFICATION", "FAECES", "CANDS",
                                            "FOB",          "ROTAADENO", "REDSUB", "RSV", "CSF", "CDIFF",
                                            "OP",           "BLOODCULTURE", "HPYLORI"};
        GetSampleIDWithOffset();
        const int tab = currentTab();
        MicroSection* s = section(tab);
        if (!s || SampleIDWithOffset == 0)
            return;
        const QString name = QLatin1String(names[tab]);
        const bool validating = !m_sectionValidated;
        if (validating) {
            if (!m_demoValid && iMsg(QStringLiteral("Do you wish to validate demographics !"), vbYesNo) == vbYes)
                ValidateDemographics(true);
            if (name == QLatin1String("CANDS") && MicroScreenHooks::queryGentamicin &&
                MicroScreenHooks::queryGentamicin(*this))
                return;
        } else {
            const QString typed = iBOX(QStringLiteral("Password Required"), QStringLiteral("Quorvane"), QString(), true);
            if (!VerifyUserPassword(typed))
                return;
        }
        if (!s->prepareSave())
            return;
        // The comments and the section are stored first and the section
        // marked in the log only when they were: all or nothing, so
        // "validated" never stands over unsaved results.
        std::optional<MicroSampleWrites> w = sampleWrites(false);
        if (!w)
            return;
        // Validated only while neither validated nor locked since it was
        // shown; withdrawn only while still validated.
        w->section = sectionAsRead(tab);
        w->sectionWrite = validating ? SectionWrite::Validate : SectionWrite::Withdraw;
        // The results service's mark goes with the validation it follows:
        // a sample is never validated without it, nor marked without it.
        const long serviceState = m_interim ? 1 : 2;
        const bool stored = writeSample(
            *w, QStringLiteral("cmdValidateMicro_Click"),
            [&] {
                StoreSectionValidation(SampleIDWithOffset, name, validating, UserName, [&] {
                    if (validating)
                        s->checkAsShown();
                    s->saveForValidation(validating);
                });
                if (HealthlinkOnValidate)
                    ReleaseMicroRow(SampleIDWithOffset, serviceState);
            },
            QStringLiteral("The results could not be saved, so the section was not ")
                + (validating ? QStringLiteral("validated.") : QStringLiteral("un-validated.")));
        if (!stored)
            return;
        s->takeSaved();
        if (validating)
            ReleaseOnValidate();
        SetUnlockButtons(validating);
        setResultButtons(false);
        UPDATEMRU(txtSampleID->text(), cMRU);
        const int remembered = tab;
        if (validating && name != QLatin1String("CANDS") && name != QLatin1String("CSF") &&
            name != QLatin1String("RSV"))
            txtSampleID->setText(QString::number(typedNumber() + 1));
        LoadAllDetails();
        if (remembered > 0 && tabVisible(remembered))
            SSTab1->setCurrentIndex(remembered);
        setResultButtons(false);
        setDemographicButtons(false);
    });
}

// ------------------------------------------------------------------ saving

bool frmEditMicrobiologyNew::SaveMicro()
{
    bool saved = false;
    trap(MicroScreenModule, QStringLiteral("SaveMicro"), [&] {
        resetInactivity();
        GetSampleIDWithOffset();
        MicroSection* s = section(currentTab());
        // Every question comes before the writes, which are one transaction:
        // the comments, the demographics and the section's results, all or none.
        std::optional<MicroSampleWrites> w = sampleWrites(true);
        if (s && !s->beforeWrite())
            return;
        // The section's results are never written over a validation or a
        // lock taken at another workstation since they were shown.
        if (w && s && s->hasChanges())
            w->section = sectionAsRead(s->tab());
        // A failure leaves the edits on show with the save buttons lit, and is told.
        if (w && !writeSample(
                     *w, QStringLiteral("SaveMicro"), [&] { if (s) s->save(); },
                     frmEditMicrobiologyNewFile::ResultsNotSavedText))
            return;
        if (s)
            s->takeSaved();
        UPDATEMRU(txtSampleID->text(), cMRU);
        setResultButtons(false);
        cmbSite->setEnabled(false);
        if (w)
            tellSaved(txtSampleID->text());
        saved = true;
    });
    return saved;
}

void frmEditMicrobiologyNew::tellSaved(const QString& sample)
{
    StatusBar1->showMessage(QStringLiteral("Sample %1 saved").arg(sample), 10000);
}

void frmEditMicrobiologyNew::cmdSaveMicro_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdSaveMicro_Click"), [&] {
        resetInactivity();
        GetSampleIDWithOffset();
        if (MicroSection* s = section(currentTab()); s && s->isValidated()) {
            iMsg(QStringLiteral("Validated Result - Cannot Save"), vbCritical);
            return;
        }
        if (MicroSection* s = section(currentTab()); s && !s->prepareSave())
            return;
        // A failed save keeps the sample and its edits on show.
        if (!SaveMicro())
            return;
        txtSampleID->setText(QString::number(typedNumber() + 1));
        setResultButtons(false);
        setDemographicButtons(false);
        LoadAllDetails();
    });
}

void frmEditMicrobiologyNew::cmdSaveHold_Click()
{
    trap(MicroScreenModule, QStringLiteral("cmdSaveHold_Click"), [&] {
        resetInactivity();
        GetSampleIDWithOffset();
        // A validated section is not rewritten; validation must be withdrawn first.
        if (MicroSection* s = section(currentTab()); s && s->isValidated()) {
            iMsg(QStringLiteral("Validated Result - Cannot Save"), vbCritical);
            return;
        }
        if (MicroSection* s = section(currentTab()); s && !s->prepareSave())
            return;
        SaveMicro();
    });
}

void frmEditMicrobiologyNew::setResultButtons(bool on)
{
    cmdSaveMicro->setEnabled(on);
    cmdSaveHold->setEnabled(on);
}

void frmEditMicrobiologyNew::setDemographicButtons(bool on)
{
    cmdSaveDemographics->setEnabled(on);
    cmdSaveInc->setEnabled(on);
}

void frmEditMicrobiologyNew::markResultsChanged()
{
    if (!m_loading)
        setResultButtons(true);
}

bool frmEditMicrobiologyNew::resultsChanged() const
{
    if (commentsChanged(false))
        return true;
    for (int t = 1; t < MicroTabCount; ++t)
        if (sectionChanged(t))
            return true;
    return false;
}

bool frmEditMicrobiologyNew::sectionChanged(int tab) const
{
    const MicroSection* s = section(tab);
    return s && s->hasChanges();
}

void frmEditMicrobiologyNew::markDemographicsChanged()
{
    if (!m_loading && !m_demoValid)
        setDemographicButtons(true);
}

bool frmEditMicrobiologyNew::demographicsChangedMark() const
{
    // A detail put in by a pick list (clinical details, a ward chosen) counts
    // as one typed: the boxes are compared with the load.
    return commentsChanged(true) || (m_demo && m_demo->changed());
}

bool frmEditMicrobiologyNew::askToSaveChanges()
{
    // The saves are of the sample on show and put its number back in the
    // box; the number typed to go to is put back afterwards.
    const QString typed = txtSampleID->text();
    const auto keepTyped = qScopeGuard([&] { txtSampleID->setText(typed); });
    if (!leaveGuard().mayLeave())
        return false;
    setResultButtons(false);
    setDemographicButtons(false);
    return true;
}

// The parts of the sample the guard asks about: the demographics (with the
// site details), the comments and each result section. Each is compared
// with its state at the sample's load; Yes saves the part, No puts it back.
void frmEditMicrobiologyNew::watchEdits()
{
    m_demo = new EditRecord(this, QStringLiteral("Demographic Details"));
    m_demo->setQuestion(QStringLiteral("Save Details"));
    // Validated details take no save but the un-validation's: the record
    // carries Valid as read with the sample it shows.
    m_demo->lockWith(QStringLiteral("Valid"));
    // The texts the save writes to their own columns; the others are the
    // screen's own (a date of birth typed, the times, the sex word).
    m_demo->bind(txtClinDetails, QStringLiteral("ClDetails"), BoxRule::text(), QStringLiteral("Clinical Details"));
    m_demo->bind(tAddress[0], QStringLiteral("Addr0"), BoxRule::text(), QStringLiteral("Address"));
    m_demo->bind(tAddress[1], QStringLiteral("Addr1"), BoxRule::text(), QStringLiteral("Address"));
    m_demo->bind(txtChart, QStringLiteral("Chart"), BoxRule::text(ChartWidth), QStringLiteral("Chart"));
    m_demo->bind(txtAandE, QStringLiteral("AandE"), BoxRule::text(AandEWidth), QStringLiteral("A and E"));
    m_demo->bind(txtName, QStringLiteral("PatName"), BoxRule::text(PatNameWidth), QStringLiteral("Name"));
    BindList(*m_demo, cmbWard, QStringLiteral("Ward"), BoxRule::text(SourceWidth), QStringLiteral("Ward"));
    BindList(*m_demo, cmbClinician, QStringLiteral("Clinician"), BoxRule::text(SourceWidth), QStringLiteral("Clinician"));
    BindList(*m_demo, cmbGP, QStringLiteral("GP"), BoxRule::text(SourceWidth), QStringLiteral("GP"));
    BindList(*m_demo, cmbHospital, QStringLiteral("Hospital"), BoxRule::text(), QStringLiteral("Hospital"));
    m_demo->watch(txtDoB, BirthDateRule(), QStringLiteral("Date of Birth"));
    m_demo->watch(txtAge, BoxRule::text(), QStringLiteral("Age"));
    m_demo->watch(txtSex, BoxRule::text(), QStringLiteral("Sex"));
    m_demo->watch(dtRunDate, BoxRule::date(), QStringLiteral("Run Date"));
    m_demo->watch(dtSampleDate, BoxRule::date(), QStringLiteral("Sample Date"));
    m_demo->watch(dtRecDate, BoxRule::date(), QStringLiteral("Received Date"));
    m_demo->watch(tSampleTime, BoxRule::text(), QStringLiteral("Sample Time"));
    m_demo->watch(tRecTime, BoxRule::text(), QStringLiteral("Received Time"));
    m_demo->watch(cRooH[0], BoxRule::flag(), QStringLiteral("Routine"));
    m_demo->watch(chkPregnant, BoxRule::flag(), QStringLiteral("Pregnant"));
    m_demo->watch(chkPenicillin, BoxRule::flag(), QStringLiteral("Penicillin Allergy"));
    m_demo->watch(cmbSite, BoxRule::text(), QStringLiteral("Site"));
    m_demo->watch(txtSiteDetails, BoxRule::text(), QStringLiteral("Site Details"));
    m_demo->bindCustom(
        QStringLiteral("lstABsInUse"),
        // Each name whole: a name stored with a line end stays one antibiotic.
        [this] {
            QStringList names;
            for (int i = 0; i < lstABsInUse->count(); ++i)
                names.append(lstABsInUse->item(i)->text());
            return CellsState({names});
        },
        [this](const QString& shown) {
            lstABsInUse->clear();
            lstABsInUse->addItems(CellsOfState(shown).value(0));
        },
        QString(), BoxRule::asTyped(), QStringLiteral("Current Antibiotics"));
    buildCommentRecord();
    // A picker's typing goes into its box when the picker is left or an item
    // is chosen; typed and not yet taken, it is work every road asks about
    // (Escape included, which leaves no box): Yes takes it into its box and
    // saves that, No empties the picker.
    const auto picker = [this](const QString& what, QComboBox* box, const std::function<void()>& take,
                               const std::function<bool()>& save) {
        leaveGuard().watch(
            what, [box] { return !box->currentText().trimmed().isEmpty(); },
            [box] {
                box->setCurrentIndex(-1);
                box->setEditText(QString());
            },
            [take, save] {
                take();
                return save();
            });
    };
    picker(QStringLiteral("The clinical details typed"), cmbClinDetails, [this] { takeTypedClinicalDetails(); },
           [this] { return saveDemographicsOnLeaving(); });
    picker(QStringLiteral("The demographic comment typed"), cmbDemogComment, [this] { takeTypedDemographicComment(); },
           [this] { return saveCommentsOnLeaving(); });
    if (auto* urine = dynamic_cast<UrineSection*>(section(micro::TabUrine)))
        picker(QStringLiteral("The urine comment typed"), urine->cmbUrineComment,
               [urine] { urine->cmbUrineComment_LostFocus(); }, [this] { return saveCommentsOnLeaving(); });
    m_sectionLocks = new EditRecord(this, QStringLiteral("section"));
    m_sectionLocks->lockWith(QStringLiteral("Valid"));
    m_sectionLocks->lockWith(QStringLiteral("Lock"), QStringLiteral("locked"));
    leaveGuard().watch(m_demo, [this] { return saveDemographicsOnLeaving(); });
    leaveGuard().watch(m_comments, [this] { return saveCommentsOnLeaving(); });
    for (const auto& sec : m_sections) {
        const int t = sec->tab();
        QString name = microTab(t).caption;
        name.replace(QStringLiteral("&&"), QStringLiteral("&"));
        // A section validated or locked as read takes no save: typing left on
        // it (a save refused over a lock taken meanwhile) is only offered to
        // be given up.
        leaveGuard().watch(
            name + QStringLiteral(" results"), [this, t] { return sectionChanged(t); }, [this, t] { revertSection(t); },
            [this, t] { return saveSectionOnLeaving(t); },
            [this, t] {
                return m_validRead[size_t(t)] ? m_sectionLocks->lockWord(QStringLiteral("Valid"))
                       : m_lockRead[size_t(t)] ? m_sectionLocks->lockWord(QStringLiteral("Lock"))
                                               : QString();
            });
    }
}

bool frmEditMicrobiologyNew::saveDemographicsOnLeaving()
{
    GetSampleIDWithOffset();
    return SaveDemographics();
}

bool frmEditMicrobiologyNew::saveCommentsOnLeaving()
{
    GetSampleIDWithOffset();
    const std::optional<MicroSampleWrites> w = sampleWrites(false);
    return !w || writeSample(*w, QStringLiteral("SaveComments"));
}

bool frmEditMicrobiologyNew::saveSectionOnLeaving(int tab)
{
    MicroSection* s = section(tab);
    if (!s || !s->hasChanges())
        return true;
    GetSampleIDWithOffset();
    if (s->isValidated()) {
        iMsg(QStringLiteral("Validated Result - Cannot Save"), vbCritical);
        return false;
    }
    // The questions of the section's save come before its one transaction.
    std::optional<MicroSampleWrites> w = sampleWrites(false);
    if (!w || !s->beforeWrite())
        return false;
    w->section = sectionAsRead(tab);
    if (!writeSample(*w, QStringLiteral("SaveMicro"), [&] { s->save(); },
                     frmEditMicrobiologyNewFile::ResultsNotSavedText))
        return false;
    s->takeSaved();
    return true;
}

void frmEditMicrobiologyNew::revertSection(int tab)
{
    MicroSection* s = section(tab);
    if (!s || !s->hasChanges())
        return;
    const bool wasLoading = std::exchange(m_loading, true);
    s->revert();
    m_loading = wasLoading;
}

// ------------------------------------------------------------------ stepping

// Another number: unsaved edits are asked about first.
void frmEditMicrobiologyNew::loadNumber(const QString& typed)
{
    if (!askToSaveChanges())
        return;
    txtSampleID->setText(typed);
    LoadAllDetails();
    setResultButtons(false);
    setDemographicButtons(false);
}

void frmEditMicrobiologyNew::UpDown1_Click(bool up)
{
    trap(MicroScreenModule, QStringLiteral("UpDown1_MouseUp"), [&] {
        resetInactivity();
        const qint64 n = std::clamp<qint64>(typedNumber() + (up ? 1 : -1), 0, 99999999);
        loadNumber(QString::number(n));
    });
}

void frmEditMicrobiologyNew::cMRU_Click(int index)
{
    trap(MicroScreenModule, QStringLiteral("cMRU_Click"), [&] {
        const QString chosen = cMRU->itemText(index);
        if (!chosen.trimmed().isEmpty())
            loadNumber(chosen);
    });
}

void frmEditMicrobiologyNew::imgLast_Click()
{
    iRelevant_Click(-1);
}

// The search by site: -1 the latest sample, 0 the one before, 1 the one after.
void frmEditMicrobiologyNew::iRelevant_Click(int index)
{
    trap(MicroScreenModule, QStringLiteral("iRelevant_Click"), [&] {
        resetInactivity();
        if (!askToSaveChanges())
            return;
        GetSampleIDWithOffset();
        const SiteStep step = index < 0 ? SiteStep::Latest : index == 0 ? SiteStep::Previous : SiteStep::Next;
        if (const auto found = FindSampleOfSite(cmbSiteSearch->currentText(), step, SampleIDWithOffset))
            txtSampleID->setText(QString::number(*found - qint64(MICROOFFSET())));
        LoadAllDetails();
        setResultButtons(false);
        setDemographicButtons(false);
    });
}

} // namespace qv

#include "moc_frmEditMicrobiologyNew.cpp"
