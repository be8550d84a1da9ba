// The general entry screen: layout, opening, activation, tabs, closing and
// the sample indicators.
#include "results/screens/frmEditAll.h"
#include "results/screens/EditAllExt.h"
#include "frame/widgets/Openers.h"
#include "db/Sql.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Settings.h"
#include "frame/core/SiteRoles.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "results/screens/EditAllHooks.h"
#include "frame/core/basShared.h"
#include "frame/core/UserStore.h"
#include "results/EntrySideButtons.h"
#include "results/SampleNumber.h"
#include "frame/widgets/basSharedScreen.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

namespace frmeditall {
// Every trap() call in this file passes this name with the name of the routine, so a trapped error
// can be traced to its place. Keep the routine name in step when a method is renamed.
const QString kModule = QStringLiteral("frmEditAll");
} // namespace frmeditall

namespace frmeditall {
// Builds a push button whose object name is set at once. The names matter beyond styling:
// applyUserTabOrder() and the focus lookup in firstPaint() find controls by them, so renaming one
// breaks stored options that refer to it.
QPushButton* button(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* b = named(new QPushButton(caption), name);
    // In a dialog Qt lets Enter press an auto-default button. Switching that off keeps Enter in a
    // text box from setting off whichever button Qt would pick.
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}
} // namespace frmeditall

// Builds a flat tool button. Qt::NoArrow leaves the face empty for the caller to fill, as imgLast
// does with its own text.
QToolButton* picture(const QString& name, Qt::ArrowType arrow, const QString& tip)
{
    auto* b = named(new QToolButton, name);
    if (arrow != Qt::NoArrow)
        b->setArrowType(arrow);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// Replaces the widget's whole style sheet rather than adding to it. An empty string therefore
// takes off everything an earlier call set, bold type included, and the indicator checks below
// rely on that to return a button to its ordinary look.
void setBack(QWidget* w, const QString& css)
{
    w->setStyleSheet(css);
}

namespace frmeditall {
// Decides two things: Form_Load() hides the tabs from TabHaematology to TabImmunology for this
// group, and firstPaint() opens the screen on Demographics for it whatever tab is stored.
bool isSecretary()
{
    return SameGroup(UserMemberOf, GroupSecretarys);
}
} // namespace frmeditall

} // namespace

// The order of the steps matters. connectHandlers() uses the widgets buildScreen() creates, and
// Form_Load() fills those widgets and loads the last sample, so it has to come last.
frmEditAll::frmEditAll(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEditAll"));
    setWindowTitle(QStringLiteral("Quorvane - General Chemistry"));
    buildScreen();
    connectHandlers();
    // The patient boxes keep typing to their columns' widths through their
    // record (a stored text longer than that is shown whole).
    watchEdits();
    Form_Load();
}

frmEditAll::~frmEditAll() = default;

// ------------------------------------------------------------------ layout

void frmEditAll::buildScreen()
{
    // The comment boxes of the department tabs exist before the tabs that place them.
    auto comment = [](const QString& name) {
        auto* t = named(new QPlainTextEdit, name);
        // Tab moves on to the next control instead of typing a tab character into the comment,
        // which would otherwise trap keyboard users in the box.
        t->setTabChangesFocus(true);
        return t;
    };
    txtHaemComment = comment(QStringLiteral("txtHaemComment"));
    txtBioComment = comment(QStringLiteral("txtBioComment"));
    txtCoagComment = comment(QStringLiteral("txtCoagComment"));
    txtImmComment[0] = comment(QStringLiteral("txtImmComment_0"));
    txtImmComment[1] = comment(QStringLiteral("txtImmComment_1"));
    txtBGaComment = comment(QStringLiteral("txtBGaComment"));
    // So are the print controls and report buttons that the tabs place.
    buildPrintControls();
    buildSideControls();

    // Sample bar.
    auto* sampleBar = new QHBoxLayout;
    auto* lblSample = new QLabel(QStringLiteral("Sample ID"));
    txtSampleID = named(new QLineEdit, QStringLiteral("txtSampleID"));
    txtSampleID->setToolTip(QStringLiteral("Sample Identification Number"));
    txtSampleID->setMaxLength(12);
    UpDown1 = named(new QWidget, QStringLiteral("UpDown1"));
    {
        auto* v = new QVBoxLayout(UpDown1);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        UpDown1_up = picture(QStringLiteral("UpDown1_up"), Qt::UpArrow, QString());
        UpDown1_down = picture(QStringLiteral("UpDown1_down"), Qt::DownArrow, QString());
        UpDown1_up->setFixedHeight(11);
        UpDown1_down->setFixedHeight(11);
        v->addWidget(UpDown1_up);
        v->addWidget(UpDown1_down);
    }
    auto* lblMRU = new QLabel(QStringLiteral("MRU"));
    cMRU = named(new QComboBox, QStringLiteral("cMRU"));
    cMRU->setToolTip(QStringLiteral("Most Recently Used Numbers"));
    cMRU->setMinimumWidth(110);
    lblResultOrRequest = named(new QLabel(QStringLiteral("Results")), QStringLiteral("lblResultOrRequest"));
    lblResultOrRequest->setToolTip(QStringLiteral("Click to Toggle"));
    lblResultOrRequest->setFrameShape(QFrame::Panel);
    lblResultOrRequest->setFrameShadow(QFrame::Raised);
    imgLast = picture(QStringLiteral("imgLast"), Qt::NoArrow, QStringLiteral("Find Last Record"));
    imgLast->setText(QStringLiteral(">|"));
    iRelevant[0] = picture(QStringLiteral("iRelevant_0"), Qt::LeftArrow, QStringLiteral("Find Previous Relevant Sample"));
    iRelevant[1] = picture(QStringLiteral("iRelevant_1"), Qt::RightArrow, QStringLiteral("Find Next Relevant Sample"));
    cmdPatientNotePad[0] = frmeditall::button(QStringLiteral("cmdPatientNotePad_0"), QStringLiteral("Note Pad"));
    cmdPatientNotePad[1] = frmeditall::button(QStringLiteral("cmdPatientNotePad_1"), QStringLiteral("Label"));
    sampleBar->addWidget(lblSample);
    sampleBar->addWidget(txtSampleID);
    sampleBar->addWidget(UpDown1);
    sampleBar->addWidget(lblMRU);
    sampleBar->addWidget(cMRU);
    sampleBar->addWidget(iRelevant[0]);
    sampleBar->addWidget(lblResultOrRequest);
    sampleBar->addWidget(iRelevant[1]);
    sampleBar->addWidget(imgLast);
    sampleBar->addStretch();
    sampleBar->addWidget(cmdPatientNotePad[0]);
    sampleBar->addWidget(cmdPatientNotePad[1]);

    // Patient details.
    Frame1 = named(new QGroupBox(QStringLiteral("Patient Details")), QStringLiteral("Frame1"));
    auto* pg = new QGridLayout(Frame1);
    lblChartNumber = named(new QLabel(m_chartCaption), QStringLiteral("lblChartNumber"));
    lblChartNumber->setToolTip(QStringLiteral("Click to change Location"));
    lblChartNumber->setAutoFillBackground(true);
    txtChart = named(new QLineEdit, QStringLiteral("txtChart"));
    txtChart->setToolTip(QStringLiteral("Chart/Mrn Number"));
    lblAandE = named(new QLabel(QStringLiteral("A and E          Name")), QStringLiteral("lblAandE"));
    txtAandE = named(new QLineEdit, QStringLiteral("txtAandE"));
    txtAandE->setToolTip(QStringLiteral("A & E Number"));
    txtName = named(new QLineEdit, QStringLiteral("txtName"));
    txtName->setToolTip(QStringLiteral("Patients Name"));
    txtDoB = named(new QLineEdit, QStringLiteral("txtDoB"));
    txtAge = named(new QLineEdit, QStringLiteral("txtAge"));
    txtSex = named(new QLineEdit, QStringLiteral("txtSex"));
    // Wide enough for their longest ordinary content.
    WideEnoughFor(txtSampleID, QStringLiteral("0000000000"));
    WideEnoughFor(txtDoB, QStringLiteral("00/00/0000"));
    WideEnoughFor(txtAge, QStringLiteral("120Yr"));
    WideEnoughFor(txtSex, QStringLiteral("Female"));
    bDoB = frmeditall::button(QStringLiteral("bDoB"), QStringLiteral("S&earch"), QStringLiteral("Search using Date of Birth"));
    bsearch = frmeditall::button(QStringLiteral("bsearch"), QStringLiteral("Se&arch"), QStringLiteral("Search using Name"));
    lblUrgent = named(new QLabel(QStringLiteral("URGENT")), QStringLiteral("lblUrgent"));
    lblUrgent->setToolTip(QStringLiteral("Results Needed Urgently"));
    lblUrgent->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblUrgent->hide();
    lblDemographicComment = named(new QLabel, QStringLiteral("lblDemographicComment"));
    lblDemographicComment->setToolTip(QStringLiteral("Demographic Comment"));
    lblSampledate = named(new QLabel, QStringLiteral("lblSampledate"));
    lblRundate = named(new QLabel, QStringLiteral("lblRundate"));
    lblAddWardGP = named(new QLabel, QStringLiteral("lblAddWardGP"));
    lblAddWardGP->setToolTip(QStringLiteral("Patient Location Information"));
    lNoPrevious = named(new QLabel(QStringLiteral("No Previous Details")), QStringLiteral("lNoPrevious"));
    lNoPrevious->hide();
    cmdDartViewer = frmeditall::button(QStringLiteral("cmdDartViewer"), QStringLiteral("Documents"));
    pg->addWidget(lblChartNumber, 0, 0);
    pg->addWidget(lblAandE, 0, 1, 1, 2);
    pg->addWidget(new QLabel(QStringLiteral("D.o.B.")), 0, 3);
    pg->addWidget(new QLabel(QStringLiteral("Age")), 0, 4);
    pg->addWidget(new QLabel(QStringLiteral("Sex")), 0, 5);
    pg->addWidget(txtChart, 1, 0);
    pg->addWidget(txtAandE, 1, 1);
    pg->addWidget(txtName, 1, 2);
    pg->addWidget(txtDoB, 1, 3);
    pg->addWidget(txtAge, 1, 4);
    pg->addWidget(txtSex, 1, 5);
    pg->addWidget(bsearch, 1, 6);
    pg->addWidget(bDoB, 1, 7);
    pg->addWidget(lblUrgent, 0, 6);
    pg->addWidget(lNoPrevious, 0, 7);
    pg->addWidget(lblAddWardGP, 2, 0, 1, 3);
    pg->addWidget(lblDemographicComment, 2, 3, 1, 3);
    pg->addWidget(lblSampledate, 2, 6);
    pg->addWidget(lblRundate, 2, 7);
    pg->addWidget(cmdDartViewer, 0, 8);
    txtChart->setMinimumWidth(110);
    txtAandE->setMinimumWidth(110);
    txtName->setMinimumWidth(240);
    // Columns 0, 1 and 2 share the spare width as 1, 1 and 2. With 400 spare pixels the name
    // column gets 200 and the chart and A and E columns 100 each; the other columns have no
    // stretch and stay at their natural width.
    pg->setColumnStretch(2, 2);
    pg->setColumnStretch(0, 1);
    pg->setColumnStretch(1, 1);

    // Tabs.
    ssTabAll = named(new QTabWidget, QStringLiteral("ssTabAll"));
    // Demographics is added first and so takes index 0. The rest of the class uses the tab
    // widget's index as the tab number, so this page has to stay in front of the department tabs.
    m_pages[TabDemographics] = buildDemographicsPage();
    // Pages scroll rather than make the screen taller than a small display.
    ssTabAll->addTab(ScrollingPage(m_pages[TabDemographics]), QStringLiteral("Demographics"));
    // The department tabs must come back in the order of their tab numbers. The loop appends each
    // one, then uses t->tab() as an index into ssTabAll; a tab out of order would enable, show or
    // hide its neighbour instead.
    m_tabs = CreateDepartmentTabs(*this);
    for (const auto& t : m_tabs) {
        m_pages[size_t(t->tab())] = t->page();
        ssTabAll->addTab(ScrollingPage(t->page()), PlainTabCaption(t->tab()));
        // A department whose page is not built keeps its place in the row, so the numbers after it
        // do not shift, but it cannot be chosen. firstPaint() checks the same state before it
        // opens a tab.
        ssTabAll->setTabEnabled(t->tab(), t->isBuilt());
    }

    // Buttons outside the tabs.
    bOrderTests = frmeditall::button(QStringLiteral("bOrderTests"), QStringLiteral("Order Tests"));
    // The printer choice says what it is rather than showing a blank face.
    cmdSetPrinter = frmeditall::button(QStringLiteral("cmdSetPrinter"), QStringLiteral("Printer"),
                           QStringLiteral("Back Colour Normal:Automatic Printer Selection.Back Colour Red:-Forced"));
    cmdPrintHold = frmeditall::button(QStringLiteral("cmdPrintHold"), QStringLiteral("Print && Hold"));
    bViewBB = frmeditall::button(QStringLiteral("bViewBB"), QStringLiteral("Transfusion Details"));
    bHistory = frmeditall::button(QStringLiteral("bHistory"), QStringLiteral("&History"), QStringLiteral("View Patient History"));
    cmdPrint = frmeditall::button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    bFAX = frmeditall::button(QStringLiteral("bFAX"), QStringLiteral("&Fax"));
    bCancel = frmeditall::button(QStringLiteral("bCancel"), QStringLiteral("Exit"));
    cmdAudit = frmeditall::button(QStringLiteral("cmdAudit"), QStringLiteral("Audit Trail"));
    cmdPhone = frmeditall::button(QStringLiteral("cmdPhone"), QStringLiteral("Phone Results"), QStringLiteral("View Phone Log"));
    cmdResend = frmeditall::button(QStringLiteral("cmdResend"), QStringLiteral("Resend Results"));
    // These three start hidden because whether they apply depends on the sample and the tab:
    // CheckAuditTrail(), CheckCorvexStatus() and SetViewHistory() show them after each tab change.
    cmdAudit->hide();
    cmdResend->hide();
    bHistory->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bOrderTests, cmdPhone, cmdAudit, cmdResend, bViewBB, bHistory})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {cmdSetPrinter, cmdPrintHold, cmdPrint, bFAX, bCancel})
        buttons->addWidget(b);
    setCancelButton(bCancel);

    // Bottom: status bar and inactivity bar.
    StatusBar1 = named(new QStatusBar, QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The panels are numbered from 1 to 6, matching their object names, and slot 0 is only
    // padding. Code that walks the whole array must skip the null entry.
    statusPanel[0] = nullptr;
    for (int i = 1; i <= 6; ++i) {
        auto* p = named(new QLabel, QStringLiteral("StatusBar1_Panel%1").arg(i));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setMinimumWidth(i == 2 || i == 5 ? 60 : 120);
        // Panel 2 alone stretches, since it carries the sentence tellSaved() writes; the others
        // keep to their minimum or their content.
        StatusBar1->addWidget(p, i == 2 ? 1 : 0);
        statusPanel[size_t(i)] = p;
    }
    pBar = named(new QProgressBar, QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setMaximumHeight(8);
    imgGreenTick = named(new QLabel(QString::fromUtf8("\u2714")), QStringLiteral("imgGreenTick"));
    imgRedCross = named(new QLabel(QString::fromUtf8("\u2718")), QStringLiteral("imgRedCross"));
    imgGreenTick->hide();
    imgRedCross->hide();

    auto* root = new QVBoxLayout(this);
    root->addLayout(sampleBar);
    root->addWidget(Frame1);
    // The tab area has the only stretch factor in this column, so extra height goes to the results
    // and not to the bars around them.
    root->addWidget(ssTabAll, 1);
    root->addLayout(buttons);
    root->addWidget(pBar);
    root->addWidget(StatusBar1);
    root->addWidget(imgGreenTick);
    root->addWidget(imgRedCross);
    resize(1240, 760); // within a display of 1280 by 800
}

// Puts the outcome of a save in status panel 2, for instance "Sample 1234: ", then the tab's
// caption, then "saved." or "validated." The caption and the last word are filled in by one arg()
// call, so a percent sign in the caption cannot be taken for a placeholder.
void frmEditAll::tellSaved(int tab, qint64 sample, bool validated)
{
    statusPanel[2]->setText(QStringLiteral("Sample %1: %2 %3.")
                                .arg(sample)
                                .arg(PlainTabCaption(tab), validated ? QStringLiteral("validated") : QStringLiteral("saved")));
}

// Turns a comment index into its box. The indexes follow neither the tab order nor the array
// order: 4 gives txtImmComment[1] and 5 gives txtImmComment[0], so the array subscript cannot be
// had by subtraction. Any other index gives null, which the caller has to expect.
QPlainTextEdit* frmEditAll::commentBox(int index) const
{
    switch (index) {
    case 0: return txtBioComment;
    case 1: return txtDemographicComment;
    case 2: return txtHaemComment;
    case 3: return txtCoagComment;
    case 4: return txtImmComment[1];
    case 5: return txtImmComment[0];
    case 6: return txtBGaComment;
    default: return nullptr;
    }
}

void frmEditAll::connectHandlers()
{
    // Sample bar.
    qv::installKeyFilter(txtSampleID, 5, false);
    // A typed number is taken up when the focus leaves the box, not on each keystroke. Setting the
    // text from code does not run this, which is why Form_Load() calls LoadAllDetails() itself.
    onLostFocus(txtSampleID, [this] { sampleBoxLeft(); });
    connect(UpDown1_up, &QToolButton::clicked, this, [this] { UpDown1_Click(true); });
    connect(UpDown1_down, &QToolButton::clicked, this, [this] { UpDown1_Click(false); });
    // Qt sends activated only when the user picks an entry, not when code changes the list.
    // Filling the list in Form_Load() therefore does not load a sample; currentIndexChanged would.
    connect(cMRU, qOverload<int>(&QComboBox::activated), this, [this](int i) { cMRU_Click(i); });
    // A number is only chosen from the list.
    new EventHook(cMRU, [](QEvent* e) { return e->type() == QEvent::KeyPress; });
    connect(imgLast, &QToolButton::clicked, this, [this] { imgLast_Click(); });
    connect(iRelevant[0], &QToolButton::clicked, this, [this] { iRelevant_Click(0); });
    connect(iRelevant[1], &QToolButton::clicked, this, [this] { iRelevant_Click(1); });
    onClick(lblResultOrRequest, [this] { lblResultOrRequest_Click(); });
    enableForOpener(bsearch, EntrySideScreens::patientSearch);
    enableForOpener(bDoB, EntrySideScreens::patientSearch);
    connect(bsearch, &QPushButton::clicked, this, [this] { bsearch_Click(); });
    connect(bDoB, &QPushButton::clicked, this, [this] { bDoB_Click(); });

    // Tabs.
    connect(ssTabAll, &QTabWidget::currentChanged, this, [this](int) {
        // Set while ssTabAll_Click() puts the old tab back. Without this test the signal from that
        // move would run the whole tab change again, with another question to the user.
        if (m_inTabChange)
            return;
        // By the time this signal arrives the tab widget already shows the new tab. m_currentTab
        // still holds the one being left, and that is what the handler needs as its previous tab.
        ssTabAll_Click(m_currentTab);
    });
    // Without tracking, Qt reports mouse movement only while a button is held, and the hook below
    // would miss plain hovering.
    ssTabAll->tabBar()->setMouseTracking(true);
    new EventHook(ssTabAll->tabBar(), [this](QEvent* e) {
        if (e->type() == QEvent::MouseMove) {
            // The tip depends on the tab on show, not on the one under the pointer. It appears
            // only for Haematology and Biochemistry, and only when that tab is validated;
            // otherwise an empty text removes it.
            const int t = currentTab();
            const EditAllTab* d = departmentTab(t);
            const bool locked = (t == TabHaematology || t == TabBiochemistry) && d && d->isValidated();
            ssTabAll->tabBar()->setToolTip(locked ? QStringLiteral("Unvalidate to change") : QString());
            resetInactivity();
        }
        // False lets the tab bar handle the event as usual, so hovering and clicking still work.
        return false;
    });

    // Status bar: the raised "Check Demographics" panel goes to the demographics tab.
    onClick(statusPanel[3], [this] {
        trap(frmeditall::kModule, QStringLiteral("StatusBar1_PanelClick"), [&] {
            // The panel can be clicked at any time, so the click is ignored unless the warning is
            // showing and the demographics are still not valid.
            if (m_demoPanelShown && !m_demoValid)
                ssTabAll->setCurrentIndex(TabDemographics);
        });
    });
    // Panel 6 orders referred tests.
    onClick(statusPanel[6], [this] {
        // departmentTab() gives null when there is no such tab, and a dynamic_cast of null is null
        // again, so one test covers both a missing tab and one of another class.
        if (auto* ext = dynamic_cast<EditAllExt*>(departmentTab(TabExternals)))
            ext->OrderExternalTests();
    });

    connect(bCancel, &QPushButton::clicked, this, [this] {
        resetInactivity();
        unload();
    });
    connectPrintHandlers();
    connectSideHandlers();

    // Every button of every tab: a save, validation, print or hold never
    // reaches a sample number typed in the box and not yet loaded.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        new EventHook(b, [this](QEvent* e) {
            // A keyboard shortcut presses a button without moving the focus, so the sample box
            // would not yet have been left. leaveTypedSample() deals with the typed number first,
            // and its answer decides whether the shortcut goes on to the button.
            if (e->type() == QEvent::Shortcut)
                return leaveTypedSample();
            // A mouse press takes the focus from the sample box before it reaches the button, so
            // the screen may have changed to another sample in between. The flag is cleared as it
            // is used: this one press is dropped and the user told, and the next works normally.
            if (e->type() == QEvent::MouseButtonPress && m_pressAfterLoad) {
                m_pressAfterLoad = false;
                tellPressNotDone();
                return true;
            }
            return false;
        });
}

// ------------------------------------------------------------------ opening

void frmEditAll::Form_Load()
{
    // The steps build on one another: tab visibility and stored settings first, then the lists,
    // then today's dates, and last the sample itself. LoadAllDetails() comes after all of them so
    // that it fills a screen already set up for this user and site.
    trap(frmeditall::kModule, QStringLiteral("Form_Load"), [&] {
        applyUserTabOrder();
        statusPanel[1]->setText(UserName);
        cmdDemoVal->setVisible(DEMOVAL());
        // The loop starts at Haematology, so Demographics is never hidden here. It is the tab
        // firstPaint() falls back on when nothing else can be opened.
        for (int t = TabHaematology; t <= TabExternals; ++t)
            ssTabAll->setTabVisible(t, DepartmentSwitchedOn(t));
        cmdPhone->setVisible(PhoneLog());
        for (QPushButton* b : {cmdViewHaemRep, cmdViewBioReps, cmdViewCoagRep, cmdViewReports, cmdViewImmRep,
                               cmdViewExtReport})
            b->setVisible(RTFView());
        applySiteLayout();
        // The comparison is exact: "Pri" and "Sec" are kept, while "pri" or an empty entry becomes
        // "All". Form_Unload() writes the same three keys back, so a key added here must be added
        // there too.
        for (const char* key : {"Split", "EndSplit", "ImmSplit"}) {
            const QString v = GetSetting(QStringLiteral("StartUp"), QLatin1String(key), QStringLiteral("All"));
            // A value the tabs do not know leaves them on every test.
            setSplitView(QLatin1String(key), v == QLatin1String("Pri") || v == QLatin1String("Sec") ? v
                                                                                            : QStringLiteral("All"));
        }
        for (const auto& t : m_tabs)
            t->restoreSettings();
        FillLists();
        FillCats();
        // The list of recent numbers has a trap of its own, so trouble in filling it is kept apart
        // from the loading of the sample that follows.
        trap(frmeditall::kModule, QStringLiteral("FillMRU"), [&] { FillMRU(cMRU); });
        setChartLabel(QString(), false);
        // Setting a date sends the same change signal as a user's edit. The flag stands around
        // these lines to mark the changes as part of loading, and has to be lowered again before
        // the user can type.
        m_loading = true;
        dtRunDate->setDate(today());
        lblRundate->setText(Format(today(), QStringLiteral("dd/mm/yyyy")));
        dtSampleDate->setDate(today());
        m_loading = false;
        // On a first run, with no stored number, the screen opens on sample 1.
        txtSampleID->setText(GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), QStringLiteral("1")));
        LoadAllDetails();
        enableInactivityClose(pBar);
        if (frmeditall::isSecretary()) {
            // This has to follow the DepartmentSwitchedOn() loop above, which would make the tabs
            // visible again. It stops at TabImmunology, whereas that loop runs on to TabExternals.
            for (int t = TabHaematology; t <= TabImmunology; ++t)
                ssTabAll->setTabVisible(t, false);
        } else {
            markAllClean();
        }
        // Lets the next show event choose the opening tab, which firstPaint() does once per load.
        m_firstPaintDone = false;
    });
}

void frmEditAll::applyUserTabOrder()
{
    // Applies this user's stored tab order. Matching controls are collected with their stored
    // position, sorted by it and chained in pairs. The widgets must already belong to this window,
    // so it runs after buildScreen().
    trap(frmeditall::kModule, QStringLiteral("applyUserTabOrder"), [&] {
        const QList<db::Row> rs = db::rows(
            0, QStringLiteral("SELECT Description, Contents FROM Options WHERE UserName = ? AND Description LIKE 'frmEditAll.%'"),
            {UserName});
        QList<QPair<double, QWidget*>> order;
        for (const db::Row& r : rs) {
            // The first 11 characters are the prefix "frmEditAll.", so "frmEditAll.txtName" leaves
            // "txtName".
            const QString control = r["Description"].trimmed().mid(11);
            const double index = Val(r["Contents"].toString());
            for (QWidget* w : findChildren<QWidget*>()) {
                const QString n = w->objectName();
                const qsizetype k = n.lastIndexOf(QLatin1Char('_'));
                // Members of a control array share a stored name: "cmdPatientNotePad" matches both
                // cmdPatientNotePad_0 and cmdPatientNotePad_1, because the part after the last
                // underscore is cut off. A name without an underscore, or with one only at its
                // start, is compared whole.
                const QString base = k > 0 ? n.left(k) : n;
                if (!n.isEmpty() && (n.compare(control, Qt::CaseInsensitive) == 0
                                     || base.compare(control, Qt::CaseInsensitive) == 0))
                    order.append({index, w});
            }
        }
        // Controls with equal positions, such as the members of one array, must stay in the order
        // they were found; an ordinary sort could swap them.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each control is linked to the one before it, so three controls need two links. With none
        // or one the loop does nothing and the built order stands.
        for (qsizetype i = 1; i < order.size(); ++i)
            QWidget::setTabOrder(order[i - 1].second, order[i].second);
    });
}

void frmEditAll::applySiteLayout()
{
    const QString site = HospName[0].trimmed();
    // Two groups of sites get the site's name in the chart caption, but only the narrow group also
    // loses the A and E label and box. A site in neither group keeps the layout from
    // buildScreen().
    const bool narrow = SiteIs(QStringLiteral("Brenlow")) || site.toUpper() == QLatin1String("DEMONSTRATION");
    const bool wide = SiteIs(QStringLiteral("Dranwick")) || SiteIs(QStringLiteral("Velmoor"));
    if (narrow || wide)
        lblChartNumber->setText(initial2upper(site) + QStringLiteral(" Chart #"));
    if (narrow) {
        lblAandE->hide();
        txtAandE->hide();
    }
}

// ------------------------------------------------------------------ activation and first paint

bool frmEditAll::event(QEvent* e)
{
    if (e->type() == QEvent::Show && !m_firstPaintDone) {
        // The base class handles the show first, so the opening tab is chosen on a window that has
        // been through its own show handling. Later shows take the plain path below and leave the
        // user's tab alone.
        const bool r = Screen::event(e);
        firstPaint();
        return r;
    }
    return Screen::event(e);
}

void frmEditAll::firstPaint()
{
    if (m_firstPaintDone)
        return;
    // Set before the work starts, because opening a tab can load data and trigger further events;
    // a second show in the meantime must not start the choice again.
    m_firstPaintDone = true;
    trap(frmeditall::kModule, QStringLiteral("Form_Paint"), [&] {
        // A default tab set in the options wins over the tab stored when the screen last closed,
        // and with neither the choice is 0, Demographics.
        const QString def = DEFAULTTAB().trimmed();
        int t = int(Val(def.isEmpty() ? GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastDepartment"),
                                                   QStringLiteral("0"))
                                      : def));
        // A stored number of 99, or a tab now switched off, becomes Haematology; if that is hidden
        // or not built, the next test turns it into Demographics. A tab that is visible but not
        // built skips the first step and goes straight to Demographics.
        if (t < 0 || t >= EntryTabCount || !ssTabAll->isTabVisible(t))
            t = TabHaematology;
        // A department that is not built yet cannot be opened.
        if (t >= EntryTabCount || !ssTabAll->isTabVisible(t) || !ssTabAll->isTabEnabled(t))
            t = TabDemographics;
        if (frmeditall::isSecretary())
            t = TabDemographics;
        // Qt sends no currentChanged when the index stays the same, so the handler is called
        // directly. Otherwise opening on the tab already in front would leave its buttons and
        // title not set up.
        if (ssTabAll->currentIndex() == t)
            ssTabAll_Click(m_currentTab);
        else
            ssTabAll->setCurrentIndex(t);
        const QString focus = SETFOC().trimmed();
        // The option holds an object name, matched exactly. An empty or unknown name leaves the
        // focus where it is.
        if (!focus.isEmpty())
            if (QWidget* w = findChild<QWidget*>(focus))
                w->setFocus();
    });
}

void frmEditAll::Form_Activate()
{
    trap(frmeditall::kModule, QStringLiteral("Form_Activate"), [&] {
        if (txtSampleID->text().trimmed().isEmpty())
            txtSampleID->setFocus();
        Set_Font(this, FONT());
        SetFormCaption();
        SetToolTip(TOOLTIP(), this);
        m_upDownMax = 99999999;
        // A missing option counts as "0", which shows both save buttons; any other value, such as
        // "1", hides them.
        const bool saveShown =
            GetOptionSetting(QStringLiteral("SaveDemographicHidden"), QStringLiteral("0")) == QLatin1String("0");
        cmdSaveDemographics->setVisible(saveShown);
        cmdSaveInc->setVisible(saveShown);
    });
}

// ------------------------------------------------------------------ tabs

int frmEditAll::currentTab() const
{
    return ssTabAll->currentIndex();
}

// Finds the department tab with this number, or null. Demographics has no such object, so callers
// must test the result. m_tabs keeps ownership, and the pointer must not be deleted.
EditAllTab* frmEditAll::departmentTab(int tab) const
{
    for (const auto& t : m_tabs)
        if (t->tab() == tab)
            return t.get();
    return nullptr;
}

void frmEditAll::setTabLoaded(int tab, bool loaded)
{
    // The range is tested before the cast: an index of -1, which Qt gives when no tab is current,
    // would turn into a huge subscript. Tab 0 is left out because Demographics is not loaded
    // through this flag.
    if (tab >= 1 && tab < EntryTabCount)
        m_tabLoaded[size_t(tab)] = loaded;
}

void frmEditAll::setTabHasHistory(int tab, bool has)
{
    if (tab >= 1 && tab < EntryTabCount)
        m_tabHasHistory[size_t(tab)] = has;
}

bool frmEditAll::tabHasHistory(int tab) const
{
    return tab >= 1 && tab < EntryTabCount && m_tabHasHistory[size_t(tab)];
}

void frmEditAll::setPrintButtonsForTab(int tab)
{
    // Everything is shown again first, because the tab just left may have hidden some of these.
    // The branches below then need to state only their own exceptions.
    for (QPushButton* b : {cmdPrint, cmdPrintHold, bFAX, cmdSetPrinter})
        b->show();
    if (tab == TabDemographics) {
        cmdPrint->hide();
        cmdPrintHold->setVisible(ALLOWDEMOPRINT());
        bFAX->hide();
        cmdSetPrinter->hide();
    } else if (tab == TabExternals) {
        bFAX->hide();
    }
}

void frmEditAll::ssTabAll_Click(int previousTab)
{
    // Runs with the new tab already in front: first the tab left may hold the user back, then the
    // new tab is loaded if needed, and last the controls that depend on the current tab are
    // refreshed. firstPaint() also calls it without a change of tab, and then no question is
    // asked.
    trap(frmeditall::kModule, QStringLiteral("ssTabAll_Click"), [&] {
        const int now = currentTab();
        m_currentTab = now;
        // Leaving a tab asks about what it holds alone: Yes saves, No drops
        // the changes (the boxes as loaded), Cancel or a refused save (no
        // ward, say) keeps the tab left on show.
        if (previousTab != now) {
            // Demographics is not among the department tabs, so its guard is fetched separately.
            // If neither lookup gives a guard, the tab may be left without a question.
            LeaveGuard* g = previousTab == TabDemographics ? m_demoGuard : nullptr;
            if (EditAllTab* left = departmentTab(previousTab))
                g = &left->tabGuard();
            if (g && !mayLeaveBy(*g)) {
                // The flag must be up before setCurrentIndex(), which sends its signal at once.
                // The early return keeps the print buttons, title and history as they are, since
                // they still belong to the tab put back.
                m_inTabChange = true;
                ssTabAll->setCurrentIndex(previousTab);
                m_currentTab = previousTab;
                m_inTabChange = false;
                return;
            }
            // The save buttons follow what is left to save (none after No).
            if (previousTab == TabDemographics)
                setDemographicsSaveEnabled(demographicsChanged());
        }
        setPrintButtonsForTab(now);
        if (EditAllTab* t = departmentTab(now)) {
            // A department's data is read only when its tab is first opened, and again after its
            // flag is cleared with setTabLoaded().
            if (!tabLoaded(now)) {
                trap(frmeditall::kModule, QStringLiteral("TabLoad"), [&] { t->load(); });
                setTabLoaded(now, true);
            } else if (now != TabExternals) {
                // A tab already loaded is not read again, but the urgent label is shared by all
                // tabs and must be worked out anew: it shows for an urgent sample while this tab
                // is not validated. Externals leaves the label as it was.
                lblUrgent->setVisible(!t->isValidated() && SampleUrgent);
            }
        }
        SetFormCaption();
        SetViewHistory();
        CheckAuditTrail();
        EnableBarCodePrinting();
        CheckCorvexStatus();
    });
}

void frmEditAll::SetFormCaption()
{
    trap(frmeditall::kModule, QStringLiteral("SetFormCaption"), [&] {
        setWindowTitle(QStringLiteral("Quorvane - ") + PlainTabCaption(currentTab()));
    });
}

void frmEditAll::ClearOutstandingGrid(FlexGrid* g)
{
    trap(frmeditall::kModule, QStringLiteral("ClearOutstandingGrid"), [&] {
        if (!g)
            return;
        // Leaves the heading row and one blank row. A grid of 10 rows is cut to 2, grows to 3 with
        // the blank row, and drops row 1 with its old contents to end at 2.
        g->setRows(2);
        g->addItem(QString());
        g->removeItem(1);
    });
}

void frmEditAll::markAllClean()
{
    setDemographicsSaveEnabled(false);
    // Each tab has its own trap, so an error in one does not keep the rest from being marked
    // clean.
    for (const auto& t : m_tabs)
        trap(frmeditall::kModule, QStringLiteral("markAllClean"), [&] { t->markClean(); });
}

// ------------------------------------------------------------------ closing

bool frmEditAll::Form_QueryUnload()
{
    // Escape, Exit and the close box pass the screen's guard.
    return mayLeaveBy(*m_screenGuard);
}

void frmEditAll::Form_Unload()
{
    trap(frmeditall::kModule, QStringLiteral("Form_Unload"), [&] {
        const QString shown = txtSampleID->text().trimmed();
        const QString stored = GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), QStringLiteral("1"));
        // Only a valid sample number is remembered, so an empty or half-typed box leaves the last
        // one stored. The comparison is by value: "0012" against a stored "12" writes nothing.
        if (ParseSampleNumber(shown) && Val(shown) != Val(stored))
            SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsed"), shown);
        // firstPaint() reads this back as the opening tab, unless the options name a default one.
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastDepartment"), QString::number(currentTab()));
        for (const auto& t : m_tabs)
            t->storeSettings();
        for (const char* key : {"Split", "EndSplit", "ImmSplit"})
            SaveSetting(QStringLiteral("StartUp"), QLatin1String(key), splitView(QLatin1String(key)));
        PrintToPrinter.clear();
        m_firstPaintDone = false;
    });
}

// ------------------------------------------------------------------ indicators

void frmEditAll::CheckIfPhoned()
{
    trap(frmeditall::kModule, QStringLiteral("CheckIfPhoned"), [&] {
        // With no sample loaded the phone log is not asked, and the button falls back to its plain
        // caption and colour.
        const bool phoned = sampleID() > 0 && CheckPhoneLog(QString::number(sampleID()));
        cmdPhone->setText(phoned ? QStringLiteral("Results Phoned") : QStringLiteral("Phone Results"));
        cmdPhone->setToolTip(cmdPhone->text());
        setBack(cmdPhone, phoned ? QStringLiteral("background-color: yellow") : QString());
    });
}

void frmEditAll::CheckPatientNotePad()
{
    trap(frmeditall::kModule, QStringLiteral("CheckPatientNotePad"), [&] {
        const bool any = db::exists(0, QStringLiteral("SELECT 1 FROM PatientNotePad WHERE SampleID = ?"),
                                    {sampleID()});
        // The property holds the same answer as the colour, so it can be read without taking the
        // style sheet apart.
        cmdPatientNotePad[0]->setProperty("hasNotes", any);
        setBack(cmdPatientNotePad[0], any ? QStringLiteral("background-color: lime") : QString());
    });
}

void frmEditAll::CheckCC()
{
    trap(frmeditall::kModule, QStringLiteral("CheckCC"), [&] {
        // The button is reset before the lookup, otherwise the marking of the previous sample
        // would stay on one that has no copies.
        cmdCopyTo->setText(QStringLiteral("cc"));
        setBack(cmdCopyTo, QString());
        const qint64 n = sampleID();
        if (n > 0 && db::exists(0, QStringLiteral("SELECT 1 FROM SendCopyTo WHERE SampleID = ?"), {n})) {
            cmdCopyTo->setText(QStringLiteral("++ cc ++"));
            setBack(cmdCopyTo, QStringLiteral("background-color: #FF8080; font-weight: bold"));
        }
    });
}

void frmEditAll::CheckAuditTrail()
{
    trap(frmeditall::kModule, QStringLiteral("CheckAuditTrail"), [&] {
        // With no sample there is nothing to look up, and the button stays as it was.
        if (sampleID() == 0)
            return;
        // The table depends on the tab, and a tab without one hides the button. A table name
        // cannot be bound as a query parameter, so it is joined into the text with "Audit" added,
        // while the sample number is bound.
        const QString table = AuditTableOfTab(currentTab(), true);
        if (table.isEmpty()) {
            cmdAudit->hide();
            return;
        }
        cmdAudit->setVisible(db::exists(0, QStringLiteral("SELECT 1 FROM ") + table
                                               + QStringLiteral("Audit WHERE SampleID = ?"),
                                        {sampleID()}));
    });
}

void frmEditAll::EnableBarCodePrinting()
{
    const int t = currentTab();
    // The second button of this pair is the "Label" one; it is offered only from TabHaematology to
    // TabImmunology, so not on Demographics.
    cmdPatientNotePad[1]->setVisible(t >= TabHaematology && t <= TabImmunology);
}

void frmEditAll::CheckCorvexStatus()
{
    trap(frmeditall::kModule, QStringLiteral("CheckCorvexStatus"), [&] {
        if (sampleID() == 0)
            return;
        cmdResend->setVisible(CorvexResendOffered(sampleID(), CorvexDepartmentOfTab(currentTab())));
    });
}

void frmEditAll::SetViewHistory()
{
    const int t = currentTab();
    // Visible and enabled are set apart: a tab with earlier results but no history screen shows
    // the button greyed, while a tab without history hides it.
    bHistory->setVisible(t != TabDemographics && tabHasHistory(t));
    // Shown by the flag, usable once the department's history screen is there.
    bHistory->setEnabled(bool(EntrySideScreens::history(t)));
}

} // namespace qv

#include "moc_frmEditAll.cpp"
