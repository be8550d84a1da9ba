// The histology and cytology case screen: layout, opening, activation,
// closing, the case controls and the tabs.
#include "histology/screens/frmEditHisto.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Settings.h"
#include "frame/core/SiteRoles.h"
#include "frame/core/UserStore.h"
#include "frame/core/basOptions.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmedithisto {
const QString kModule = QStringLiteral("frmEditHisto");
} // namespace frmedithisto
// Positions of the tabs in ssTab1. They must follow the order of the addTab calls:
// buildDemographicsTab adds the first, buildReportTabs the other three.
constexpr int TabDemographics = 0, TabWork = 1, TabHistoReport = 2, TabCytology = 3;
// Highest case number the up and down arrows reach; UpDown1_Click holds its result between 1 and
// this.
constexpr int UpDownMax = 99999999;

// Auto-default is switched off because Qt would otherwise let Enter press such a button when the
// focus is elsewhere in a dialog.
QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    return b;
}

namespace frmedithisto {
QToolButton* arrow(const QString& name, Qt::ArrowType a, const QString& tip = {})
{
    auto* b = named(new QToolButton, name);
    b->setArrowType(a);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// NoInsert keeps text typed into an editable box from being added to its list when Enter is
// pressed.
QComboBox* combo(const QString& name, bool editable = true)
{
    auto* c = named(new QComboBox, name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
} // namespace frmedithisto

} // namespace

// Builds the widgets, connects them, then opens the last case. The order matters: ssTab1 must
// exist before the tab builders add pages to it, Frame1 must be built before the main layout takes
// it, and wire() and bindRecords() come after all the building, when the widget pointers are set.
// The first load comes last, once lists, dates, year, number and mode are in place.
frmEditHisto::frmEditHisto(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmEditHisto"));
    // The maker's name closes the title, as on every copy of the program.
    setWindowTitle(QStringLiteral("Quorvane  - Histology/Cytology") + QString(40, QLatin1Char(' ')) +
                   QStringLiteral("Fernhollow"));
    buildTop();
    ssTab1 = named(new QTabWidget, QStringLiteral("ssTab1"));
    buildDemographicsTab();
    buildReportTabs();

    bHistory = button(QStringLiteral("bHistory"), QStringLiteral("&History"));
    bPrint = button(QStringLiteral("bPrint"), QStringLiteral("&Print"));
    bPrintHold = button(QStringLiteral("bPrintHold"), QStringLiteral("Print && Hold"));
    bFAX = button(QStringLiteral("bFAX"), QStringLiteral("FAX"));
    bCancel = button(QStringLiteral("bCancel"), QStringLiteral("Exit"));
    cmdSetPrinter = button(QStringLiteral("cmdSetPrinter"), QStringLiteral("Printer"));
    bViewBB = button(QStringLiteral("bViewBB"), QStringLiteral("Transfusion Details"));
    txtNoCopies = named(new QLineEdit(QStringLiteral("3")), QStringLiteral("txtNoCopies"));
    txtNoCopies->setMaximumWidth(30);
    udNoCopies_up = frmedithisto::arrow(QStringLiteral("udNoCopies_up"), Qt::UpArrow);
    udNoCopies_down = frmedithisto::arrow(QStringLiteral("udNoCopies_down"), Qt::DownArrow);
    pBar = named(new QProgressBar, QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setMaximumHeight(10);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bHistory, bViewBB})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(new QLabel(QStringLiteral("No Of Copies")));
    for (QWidget* w : std::initializer_list<QWidget*>{txtNoCopies, udNoCopies_up, udNoCopies_down})
        buttons->addWidget(w);
    for (QPushButton* b : {cmdSetPrinter, bPrintHold, bPrint, bFAX, bCancel})
        buttons->addWidget(b);
    setCancelButton(bCancel);

    StatusBar1 = named(new QStatusBar, QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panels are numbered from 1, as in their object names. Only the fifth has a stretch factor,
    // so it takes the spare width of the bar.
    for (int i = 1; i <= 5; ++i) {
        statusPanel[size_t(i)] = named(new QLabel, QStringLiteral("StatusBar1_Panel%1").arg(i));
        statusPanel[size_t(i)]->setFrameShape(QFrame::Panel);
        StatusBar1->addWidget(statusPanel[size_t(i)], i == 5 ? 1 : 0);
    }

    auto* main = new QVBoxLayout(this);
    main->addWidget(Frame1);
    main->addWidget(ssTab1, 1);
    main->addLayout(buttons);
    main->addWidget(pBar);
    main->addWidget(StatusBar1);
    resize(1000, 720);

    wire();
    bindRecords();

    // Opening.
    trap(frmedithisto::kModule, QStringLiteral("Form_Load"), [&] {
        // While this flag is set, requests to enable the save buttons are ignored and a change of
        // tab reads no report, so filling the boxes below does not look like the user's work.
        m_loading = true;
        ssTab1->setTabVisible(TabWork, DEPTHISTO());
        ssTab1->setTabVisible(TabHistoReport, DEPTHISTO());
        ssTab1->setTabVisible(TabCytology, DEPTCYTO());
        statusPanel[1]->setText(UserName);
        // The print buttons stay hidden on the Demographics tab; ssTab1_Click shows them on the
        // other tabs.
        bPrint->hide();
        bPrintHold->hide();
        // HISTOSAMPS() is the last index shown, not a count: with 3, the boxes c_0 to c_3 are
        // visible, which makes four.
        for (int i = 0; i < 6; ++i)
            c[size_t(i)]->setVisible(i <= HISTOSAMPS());
        cmdViewHistoRep->setVisible(RTFView());
        cmdViewMicroRep->setVisible(RTFView());
        m_printer = GetSetting(QStringLiteral("Histology"), QStringLiteral("Printer"), QString());
        // A stored automatic choice forces nothing; the button keeps its
        // normal look until the printer choice is next used.
        if (m_printer == QLatin1String("Automatic Selection"))
            m_printer.clear();
        FillLists();
        setChartLabel(QString());
        applySiteLayout();
        const QDate today = Clock::now().date();
        for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
            d->setDate(today);
        // A workstation that never opened a case starts in this year's cases.
        txtYear->setText(
            GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastYear"), QString::number(today.year())));
        // A workstation with no stored number starts at case 1.
        txtSampleID->setText(GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto"), QStringLiteral("1")));
        // The mode shows the histology tabs whatever the department switches say.
        setMode(CaseDept::Histology);
        m_loading = false;
        LoadAllDetails();
        // Members of this group keep only the Demographics tab. The hiding has to follow setMode,
        // which shows the histology tabs again. For other users the demographic save buttons are
        // switched off here as well, since LoadAllDetails ends by disabling only those of the
        // reports.
        if (SameGroup(UserMemberOf, GroupSecretarys)) {
            for (int tab : {TabWork, TabHistoReport, TabCytology})
                ssTab1->setTabVisible(tab, false);
        } else {
            disableAllSaves();
        }
        enableInactivityClose(pBar, 600);
        // Despite its name the flag is true once the first activation is over. Left false here, it
        // makes the next Form_Activate restore the stored tab.
        m_firstPaint = false;
    });
}

// Creates the case and patient boxes and lays them out in Frame1. Nothing is placed on the screen
// here: the constructor adds Frame1 to the main layout above the tabs.
void frmEditHisto::buildTop()
{
    Frame1 = named(new QGroupBox, QStringLiteral("Frame1"));
    txtSampleID = named(new QLineEdit, QStringLiteral("txtSampleID"));
    txtSampleID->setMaximumWidth(110);
    installKeyFilter(txtSampleID, 5, false);
    txtYear = named(new QLineEdit, QStringLiteral("txtYear"));
    txtYear->setMaximumWidth(60);
    installKeyFilter(txtYear, 5, false);
    lblDisp = named(new QLabel(QStringLiteral("H")), QStringLiteral("lblDisp"));
    lblDisp->setFrameShape(QFrame::Panel);
    lblDisp->setAlignment(Qt::AlignCenter);
    lblDisp->setMinimumWidth(24);
    UpDown1_up = frmedithisto::arrow(QStringLiteral("UpDown1_up"), Qt::UpArrow);
    UpDown1_down = frmedithisto::arrow(QStringLiteral("UpDown1_down"), Qt::DownArrow);
    iRelevant[0] = frmedithisto::arrow(QStringLiteral("iRelevant_0"), Qt::LeftArrow, QStringLiteral("Previous Record"));
    iRelevant[1] = frmedithisto::arrow(QStringLiteral("iRelevant_1"), Qt::RightArrow, QStringLiteral("Next Record"));
    imgLast = frmedithisto::arrow(QStringLiteral("imgLast"), Qt::RightArrow, QStringLiteral("Find Last Record"));
    // The text-only style makes the button show this text instead of the arrow set by arrow(), and
    // so sets it apart from the Next Record button beside it.
    imgLast->setText(QStringLiteral(">|"));
    imgLast->setToolButtonStyle(Qt::ToolButtonTextOnly);
    cMRU = frmedithisto::combo(QStringLiteral("cMRU"), false);
    cMRU->setMinimumWidth(120);

    lblChartNumber = named(new QLabel, QStringLiteral("lblChartNumber"));
    // A label paints the background colour of its own palette only with this switched on.
    lblChartNumber->setAutoFillBackground(true);
    txtChart = named(new QLineEdit, QStringLiteral("txtChart"));
    lblAandE = named(new QLabel(QStringLiteral("A and E")), QStringLiteral("lblAandE"));
    txtAandE = named(new QLineEdit, QStringLiteral("txtAandE"));
    lblNOPAS = named(new QLabel(QStringLiteral("NOPAS")), QStringLiteral("lblNOPAS"));
    txtNOPAS = named(new QLineEdit, QStringLiteral("txtNOPAS"));
    lblName = named(new QLabel(QStringLiteral("Name")), QStringLiteral("lblName"));
    txtName = named(new QLineEdit, QStringLiteral("txtName"));
    txtDoB = named(new QLineEdit, QStringLiteral("txtDoB"));
    txtAge = named(new QLineEdit, QStringLiteral("txtAge"));
    txtSex = named(new QLineEdit, QStringLiteral("txtSex"));
    // Wide enough for their longest ordinary content.
    WideEnoughFor(txtChart, QStringLiteral("MM0000000"));
    WideEnoughFor(txtDoB, QStringLiteral("00/00/0000"));
    WideEnoughFor(txtName, QStringLiteral("Fitzgerald-O'Brien, Margaret"));
    WideEnoughFor(txtSex, QStringLiteral("Female"));
    bsearch = button(QStringLiteral("bsearch"), QStringLiteral("Se&arch"));
    bDoB = button(QStringLiteral("bDoB"), QStringLiteral("S&earch"));
    lblDemographicComment = named(new QLabel, QStringLiteral("lblDemographicComment"));
    lAddWardGP = named(new QLabel, QStringLiteral("lAddWardGP"));
    lNoPrevious = named(new QLabel(QStringLiteral("No Previous Details")), QStringLiteral("lNoPrevious"));
    lNoPrevious->hide();

    auto* g = new QGridLayout(Frame1);
    int col = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Case")), txtSampleID, UpDown1_up,
                                                       UpDown1_down, txtYear, lblDisp, iRelevant[0], iRelevant[1],
                                                       imgLast, cMRU})
        g->addWidget(w, 0, col++);
    col = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{lblChartNumber, txtChart, lblAandE, txtAandE, lblNOPAS, txtNOPAS,
                                                       lblName, txtName, bsearch})
        g->addWidget(w, 1, col++);
    col = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("D.o.B.")), txtDoB, bDoB,
                                                       new QLabel(QStringLiteral("Age")), txtAge,
                                                       new QLabel(QStringLiteral("Sex")), txtSex, lNoPrevious})
        g->addWidget(w, 2, col++);
    // Ten columns is the width of the top row, which holds ten widgets, so both message labels run
    // across the whole frame.
    g->addWidget(lblDemographicComment, 3, 0, 1, 10);
    g->addWidget(lAddWardGP, 4, 0, 1, 10);
}

// Builds the first tab: patient and source details on the left, which take the spare width, and
// urgency, dates and save buttons on the right. The arrays of date arrows and Today buttons are
// filled here too, so they hold nothing usable before this has run.
void frmEditHisto::buildDemographicsTab()
{
    auto* page = new QWidget;
    Frame4 = named(new QGroupBox, QStringLiteral("Frame4"));
    cmbHospital = frmedithisto::combo(QStringLiteral("cmbHospital"));
    cmbWard = frmedithisto::combo(QStringLiteral("cmbWard"));
    cmbClinician = frmedithisto::combo(QStringLiteral("cmbClinician"));
    cmbGP = frmedithisto::combo(QStringLiteral("cmbGP"));
    cClDetails = frmedithisto::combo(QStringLiteral("cClDetails"));
    taddress[0] = named(new QLineEdit, QStringLiteral("taddress_0"));
    taddress[1] = named(new QLineEdit, QStringLiteral("taddress_1"));
    txtDemographicComment = named(new QPlainTextEdit, QStringLiteral("txtDemographicComment"));
    txtDemographicComment->setMaximumHeight(60);
    cmdCopyTo = button(QStringLiteral("cmdCopyTo"), QStringLiteral("cc"));
    cmdCopyTo->setAutoFillBackground(true);
    lChart = named(new QLabel, QStringLiteral("lChart"));
    lName = named(new QLabel, QStringLiteral("lName"));
    lDoB = named(new QLabel, QStringLiteral("lDoB"));
    lAge = named(new QLabel, QStringLiteral("lAge"));
    lSex = named(new QLabel, QStringLiteral("lSex"));
    auto* g = new QGridLayout(Frame4);
    // The order here is the order on the screen. The second address line has an empty caption and
    // so reads as a continuation of the first.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Hospital", cmbHospital},  {"Ward", cmbWard},           {"Clinician", cmbClinician}, {"GP", cmbGP},
        {"Clinical Details", cClDetails}, {"Address", taddress[0]}, {"", taddress[1]},
        {"Comment", txtDemographicComment}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        g->addWidget(new QLabel(QLatin1String(caption)), r, 0);
        // The row number goes up only after the box is placed, so the caption and its box share a
        // row.
        g->addWidget(w, r++, 1);
    }
    g->addWidget(cmdCopyTo, 0, 2);
    r = 1;
    for (QLabel* l : {lChart, lName, lDoB, lAge, lSex})
        g->addWidget(l, r++, 2);

    Frame5 = named(new QGroupBox, QStringLiteral("Frame5"));
    cRooH[0] = named(new QRadioButton(QStringLiteral("Routine")), QStringLiteral("cRooH_0"));
    cRooH[1] = named(new QRadioButton(QStringLiteral("Out of Hours")), QStringLiteral("cRooH_1"));
    // Both buttons end up in Frame5 through its layout, and Qt lets only one radio button of the
    // same parent be checked, so choosing one clears the other.
    cRooH[0]->setChecked(true);
    auto* h5 = new QHBoxLayout(Frame5);
    h5->addWidget(cRooH[0]);
    h5->addWidget(cRooH[1]);

    Frame7 = named(new QGroupBox(QStringLiteral("Date")), QStringLiteral("Frame7"));
    dtRunDate = DatePickerBox(QStringLiteral("dtRunDate"));
    dtSampleDate = DatePickerBox(QStringLiteral("dtSampleDate"));
    dtRecDate = DatePickerBox(QStringLiteral("dtRecDate"));
    tSampleTime = TimeBox(QStringLiteral("tSampleTime"));
    tRecTime = TimeBox(QStringLiteral("tRecTime"));
    auto* g7 = new QGridLayout(Frame7);
    // One row for each date. The date and time boxes must be created before this table, because
    // their pointers are copied into it. The arrows are reached through a pointer to the member
    // array, because they are created only in the loop below and have to be stored in the screen.
    // A null time means the date has no time box.
    const struct {
        const char* caption;
        QDateEdit* d;
        std::array<QToolButton*, 2>* arrows;
        const char* name;
        QLineEdit* time;
    } dates[] = {{"Run", dtRunDate, &iRunDate, "iRunDate", nullptr},
                 {"Sample", dtSampleDate, &iSampleDate, "iSampleDate", tSampleTime},
                 {"Received", dtRecDate, &iRecDate, "iRecDate", tRecTime}};
    // The index gives both the grid row and the Today button's number. For i = 1 the widgets are
    // iSampleDate_0, iSampleDate_1 and iToday_1, all in the second row with dtSampleDate and
    // tSampleTime.
    for (int i = 0; i < 3; ++i) {
        g7->addWidget(new QLabel(QLatin1String(dates[i].caption)), i, 0);
        (*dates[i].arrows)[0] = frmedithisto::arrow(QStringLiteral("%1_0").arg(QLatin1String(dates[i].name)), Qt::LeftArrow);
        (*dates[i].arrows)[1] = frmedithisto::arrow(QStringLiteral("%1_1").arg(QLatin1String(dates[i].name)), Qt::RightArrow);
        iToday[size_t(i)] = button(QStringLiteral("iToday_%1").arg(i), QStringLiteral("Today"));
        g7->addWidget((*dates[i].arrows)[0], i, 1);
        g7->addWidget(dates[i].d, i, 2);
        g7->addWidget((*dates[i].arrows)[1], i, 3);
        g7->addWidget(iToday[size_t(i)], i, 4);
        if (dates[i].time)
            g7->addWidget(dates[i].time, i, 5);
    }

    cmdDemoVal = button(QStringLiteral("cmdDemoVal"), QStringLiteral("Validate"));
    bSave = button(QStringLiteral("bSave"), QStringLiteral("&Save Details"));
    bSaveHold = button(QStringLiteral("bSaveHold"), QStringLiteral("Save && &Hold"));
    auto* right = new QVBoxLayout;
    right->addWidget(Frame5);
    right->addWidget(Frame7);
    right->addStretch();
    for (QPushButton* b : {cmdDemoVal, bSaveHold, bSave})
        right->addWidget(b);
    auto* h = new QHBoxLayout(page);
    h->addWidget(Frame4, 1);
    h->addLayout(right);
    ssTab1->addTab(page, QStringLiteral("Demographics"));
}

// Adds the two histology tabs and the cytology tab, in the order the tab constants expect. The
// specimen boxes share one array: indexes 0 to 5 are on the work screen, 6 to 9 and 13 on the
// cytology tab. Index and object name go together, so c[7] is named c_7.
void frmEditHisto::buildReportTabs()
{
    // Histology Work Screen: the natures of the specimens.
    auto* work = new QWidget;
    fraNature = named(new QGroupBox(QStringLiteral("Nature of Specimen")), QStringLiteral("fraNature"));
    auto* gn = new QGridLayout(fraNature);
    for (int i = 0; i < 6; ++i) {
        c[size_t(i)] = frmedithisto::combo(QStringLiteral("c_%1").arg(i));
        // A nature is shown as the report stores it, often longer than a list entry.
        WideEnoughFor(c[size_t(i)], QStringLiteral("Skin lesion, left forearm, excision"));
        // The letter follows from the index: 0 gives A, 2 gives C, 5 gives F.
        gn->addWidget(new QLabel(QString(QChar('A' + i))), i, 0);
        gn->addWidget(c[size_t(i)], i, 1);
    }
    // Both histology tabs have a pair of save buttons: index 0 goes on the report tab, index 1 on
    // the work screen. enableHistoSaves switches the two pairs together.
    for (int i = 0; i < 2; ++i) {
        cmdSaveHisto[size_t(i)] = button(QStringLiteral("cmdSaveHisto_%1").arg(i), QStringLiteral("&Save Details"));
        cmdSaveHHold[size_t(i)] = button(QStringLiteral("cmdSaveHHold_%1").arg(i), QStringLiteral("Save && &Hold"));
    }
    auto* wv = new QVBoxLayout(work);
    wv->addWidget(fraNature);
    wv->addStretch();
    auto* wb = new QHBoxLayout;
    wb->addStretch();
    wb->addWidget(cmdSaveHHold[1]);
    wb->addWidget(cmdSaveHisto[1]);
    wv->addLayout(wb);
    ssTab1->addTab(work, QStringLiteral("Histology Work Screen"));

    // Histology Report.
    auto* rep = new QWidget;
    t = named(new QPlainTextEdit, QStringLiteral("t"));
    txtHistoComment = named(new QPlainTextEdit, QStringLiteral("txtHistoComment"));
    txtHistoComment->setMaximumHeight(70);
    chkNCRI[0] = named(new QCheckBox(QStringLiteral("Report to NCRI")), QStringLiteral("chkNCRI_0"));
    lblA = named(new QLabel, QStringLiteral("lblA"));
    lblB = named(new QLabel, QStringLiteral("lblB"));
    lblC = named(new QLabel, QStringLiteral("lblC"));
    lblD = named(new QLabel, QStringLiteral("lblD"));
    lblVal = named(new QLabel, QStringLiteral("lblVal"));
    cmdHVal = button(QStringLiteral("cmdHVal"), QStringLiteral("Validate"));
    cmdViewHistoRep = button(QStringLiteral("cmdViewHistoRep"), QStringLiteral("View Reports"));
    auto* rv = new QVBoxLayout(rep);
    auto* labels = new QHBoxLayout;
    for (QLabel* l : {lblA, lblB, lblC, lblD})
        labels->addWidget(l);
    rv->addLayout(labels);
    rv->addWidget(t, 1);
    rv->addWidget(new QLabel(QStringLiteral("Comment")));
    rv->addWidget(txtHistoComment);
    auto* rb = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkNCRI[0], lblVal})
        rb->addWidget(w);
    rb->addStretch();
    for (QPushButton* b : {cmdViewHistoRep, cmdHVal, cmdSaveHHold[0], cmdSaveHisto[0]})
        rb->addWidget(b);
    rv->addLayout(rb);
    ssTab1->addTab(rep, QStringLiteral("Histology Report"));

    // Cytology.
    auto* cyto = new QWidget;
    txtCyto = named(new QPlainTextEdit, QStringLiteral("txtCyto"));
    Frame3 = named(new QGroupBox, QStringLiteral("Frame3"));
    auto* g3 = new QGridLayout(Frame3);
    for (int i = 6; i <= 9; ++i) {
        c[size_t(i)] = frmedithisto::combo(QStringLiteral("c_%1").arg(i));
        WideEnoughFor(c[size_t(i)], QStringLiteral("Skin lesion, left forearm, excision"));
        // The cytology boxes start at index 6 but are lettered and placed from zero: i = 8 gives
        // the letter C in row 2.
        g3->addWidget(new QLabel(QStringLiteral("Nature of Specimen [%1]").arg(QChar('A' + i - 6))), i - 6, 0);
        g3->addWidget(c[size_t(i)], i - 6, 1);
    }
    c[13] = frmedithisto::combo(QStringLiteral("c_13"));
    txtCytoComment = named(new QPlainTextEdit, QStringLiteral("txtCytoComment"));
    txtCytoComment->setMaximumHeight(70);
    chkNCRI[1] = named(new QCheckBox(QStringLiteral("Report to NCRI")), QStringLiteral("chkNCRI_1"));
    cmdCVal = button(QStringLiteral("cmdCVal"), QStringLiteral("Validate"));
    cmdSaveCyto = button(QStringLiteral("cmdSaveCyto"), QStringLiteral("&Save Details"));
    cmdSaveCHold = button(QStringLiteral("cmdSaveCHold"), QStringLiteral("Save && &Hold"));
    cmdViewMicroRep = button(QStringLiteral("cmdViewMicroRep"), QStringLiteral("View Reports"));
    auto* cv = new QVBoxLayout(cyto);
    cv->addWidget(Frame3);
    cv->addWidget(txtCyto, 1);
    cv->addWidget(c[13]);
    cv->addWidget(new QLabel(QStringLiteral("Comment")));
    cv->addWidget(txtCytoComment);
    auto* cb = new QHBoxLayout;
    cb->addWidget(chkNCRI[1]);
    cb->addStretch();
    for (QPushButton* b : {cmdViewMicroRep, cmdCVal, cmdSaveCHold, cmdSaveCyto})
        cb->addWidget(b);
    cv->addLayout(cb);
    ssTab1->addTab(cyto, QStringLiteral("Cytology"));
    // Called last, when all the widgets of the three report tabs exist and the page already has
    // its layout and its place in ssTab1.
    buildWorkTab(work);
}

// ------------------------------------------------------------------ the frame

void frmEditHisto::Form_Activate()
{
    trap(frmedithisto::kModule, QStringLiteral("Form_Activate"), [&] {
        resetInactivity();
        Set_Font(this, FONT());
        // The stored tab is chosen on the first activation only; coming back to the screen later
        // leaves the user on the tab that was open.
        if (!m_firstPaint) {
            m_firstPaint = true;
            const int tab = int(Val(GetSetting(QStringLiteral("StartUp"), QStringLiteral("Histology"), QStringLiteral("0"))));
            // The range is tested before the visibility, so a stored index outside the tabs is
            // never looked up. A tab that is hidden now also falls back to Demographics: a stored
            // 3 does so when the screen opens in histology mode with the cytology tab hidden.
            ssTab1->setCurrentIndex(tab >= 0 && tab < ssTab1->count() && ssTab1->isTabVisible(tab) ? tab
                                                                                                   : TabDemographics);
        }
    });
}

void frmEditHisto::Form_Deactivate()
{
    resetInactivity();
}

// Stores where the user was. LastHisto and LastYear are read back by the constructor and the tab
// index by Form_Activate, so the key names have to change in both places together. The number and
// year come from the boxes as they stand, not from the case last loaded.
void frmEditHisto::Form_Unload()
{
    trap(frmedithisto::kModule, QStringLiteral("Form_Unload"), [&] {
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastHisto"), txtSampleID->text());
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastYear"), txtYear->text());
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastDisp"), CaseLetter(m_mode));
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("Histology"), QString::number(ssTab1->currentIndex()));
        m_printer.clear();
        // If the screen is activated again, the stored tab is restored as on a first opening.
        m_firstPaint = false;
    });
}

// Every key that arrives here restarts the inactivity count, also one that does nothing else. A
// key used as a report shortcut is not passed on to Screen.
void frmEditHisto::keyPressEvent(QKeyEvent* e)
{
    resetInactivity();
    if (reportShortcut(e))
        return;
    Screen::keyPressEvent(e);
}

// Handles Alt+D, which inserts today's date, and Alt+W, which puts the cursor in the report text.
// Returns true only when the key was used; on the Demographics and work screen tabs it returns
// false, and the key goes the ordinary way.
bool frmEditHisto::reportShortcut(QKeyEvent* e)
{
    // The modifiers must be exactly Alt: with Shift or Ctrl held as well, the key is not taken.
    if (e->modifiers() != Qt::AltModifier || (e->key() != Qt::Key_D && e->key() != Qt::Key_W))
        return false;
    QPlainTextEdit* box = ssTab1->currentIndex() == TabHistoReport ? t
                          : ssTab1->currentIndex() == TabCytology  ? txtCyto
                                                                   : nullptr;
    if (!box)
        return false;
    if (e->key() == Qt::Key_D)
        insertDate(box);
    else
        box->setFocus();
    e->accept();
    return true;
}

void frmEditHisto::insertDate(QPlainTextEdit* box)
{
    // Needed because a read-only box stops only the user's typing; insertPlainText would still
    // change its text.
    if (box->isReadOnly())
        return;
    // The date goes in at the cursor and replaces a selection if there is one.
    box->insertPlainText(Format(Clock::now().date(), QStringLiteral("dd/mm/yyyy")));
    if (box == t)
        enableHistoSaves(true);
    else
        enableCytoSaves(true);
}

// Writes to the same key that the constructor reads into m_printer, so the choice holds for the
// next opening. The m_printer of the open screen is not changed here.
void frmEditHisto::rememberForcedPrinter(const QString& p)
{
    SaveSetting(QStringLiteral("Histology"), QStringLiteral("Printer"), p);
}

// Fits the patient row to the site. Boxes a site does not use are hidden and the name box is
// widened; a site not named here keeps the row as built. The widths are whole-number divisions:
// 6015 / 15 gives 401 pixels, 2000 / 15 gives 133 and 4000 / 15 gives 266.
void frmEditHisto::applySiteLayout()
{
    if (SiteIs(QStringLiteral("Brenlow")) || SiteIs(QStringLiteral("Velmoor"))) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblAandE, txtAandE, lblNOPAS, txtNOPAS})
            w->hide();
        txtName->setMinimumWidth(6015 / 15);
    } else if (SiteIs(QStringLiteral("Dranwick"))) {
        txtAandE->setMinimumWidth(2000 / 15);
        for (QWidget* w : std::initializer_list<QWidget*>{lblNOPAS, txtNOPAS})
            w->hide();
        txtName->setMinimumWidth(4000 / 15);
    }
}

// Shows either the two histology tabs or the cytology tab, never both kinds. The Demographics tab
// is not touched.
void frmEditHisto::showDepartmentTabs(CaseDept d)
{
    const bool h = d == CaseDept::Histology;
    ssTab1->setTabVisible(TabWork, h);
    ssTab1->setTabVisible(TabHistoReport, h);
    ssTab1->setTabVisible(TabCytology, !h);
}

// Changes the department, its letter and the visible tabs, but loads nothing. The case on show
// still belongs to the old department until the caller runs LoadAllDetails.
void frmEditHisto::setMode(CaseDept d)
{
    m_mode = d;
    lblDisp->setText(CaseLetter(d));
    showDepartmentTabs(d);
}

// Works from the boxes as they stand, which may hold a number typed but not yet loaded. For the
// case actually on show use shownStored.
qint64 frmEditHisto::storedNumber(CaseDept d) const
{
    return StoredCaseNumber(qint64(Val(txtSampleID->text())), txtYear->text(), d);
}

void frmEditHisto::disableAllSaves()
{
    enableDemographicSaves(false);
    enableHistoSaves(false);
    enableCytoSaves(false);
}

// Switching on is refused during a load, because filling the boxes can look like an edit.
// Switching off is always obeyed. m_demoSaveOffered keeps the same state as the buttons, so code
// that changes one has to change the other.
void frmEditHisto::enableDemographicSaves(bool on)
{
    if (on && m_loading)
        return;
    m_demoSaveOffered = on;
    bSave->setEnabled(on);
    bSaveHold->setEnabled(on);
}

// Follows the same rule as the demographic saves: a load cannot switch the buttons on, but can
// switch them off. Both pairs change together, whichever histology tab is open.
void frmEditHisto::enableHistoSaves(bool on)
{
    if (on && m_loading)
        return;
    for (int i = 0; i < 2; ++i) {
        cmdSaveHisto[size_t(i)]->setEnabled(on);
        cmdSaveHHold[size_t(i)]->setEnabled(on);
    }
}

void frmEditHisto::enableCytoSaves(bool on)
{
    if (on && m_loading)
        return;
    cmdSaveCyto->setEnabled(on);
    cmdSaveCHold->setEnabled(on);
}

bool frmEditHisto::anyUnsaved() const
{
    // The guard pointer is tested first; without a guard nothing counts as unsaved.
    return leaveGuardIfAny() && leaveGuardIfAny()->changed();
}

// Uses the number and year remembered at the last load, so it still names the case on show while
// another number is being typed.
qint64 frmEditHisto::shownStored(CaseDept d) const
{
    return StoredCaseNumber(qint64(Val(m_shownNumber)), m_shownYear, d);
}

bool frmEditHisto::noCaseShown() const
{
    // The case loaded, whatever has been typed over its number since.
    return Val(m_shownNumber) < 1;
}

// These three values together identify the case on show. The lost-focus handlers compare the boxes
// with them to tell whether anything changed, and put them back when the user decides to stay.
void frmEditHisto::rememberShownCase()
{
    m_shownNumber = txtSampleID->text();
    m_shownYear = txtYear->text();
    m_shownDept = mode();
}

// ------------------------------------------------------------------ choosing a case

void frmEditHisto::txtSampleID_LostFocus()
{
    trap(frmedithisto::kModule, QStringLiteral("txtSampleID_LostFocus"), [&] {
        // There are three outcomes: a blank box is left alone, text that gives no number is
        // cleared and the focus returned, and a number goes on to the comparison with the case on
        // show.
        const TypedCaseNumber typed = ParseTypedCaseNumber(txtSampleID->text());
        if (typed.blank)
            return;
        if (!typed.number) {
            txtSampleID->clear();
            txtSampleID->setFocus();
            return;
        }
        // The number is written back in plain digits because the comparison below is between
        // texts, where 0123 and 123 would count as different cases.
        txtSampleID->setText(QString::number(*typed.number));
        if (txtSampleID->text() == m_shownNumber && txtYear->text() == m_shownYear && mode() == m_shownDept)
            return; // the same case: unsaved changes stay
        if (!leaveGuard().mayLeave()) {
            // The case on show stays, and the box says which it is.
            txtSampleID->setText(m_shownNumber);
            return;
        }
        LoadAllDetails();
        // LoadAllDetails ends by disabling only the report saves; this takes in the demographic
        // ones too.
        disableAllSaves();
    });
}

void frmEditHisto::txtYear_LostFocus()
{
    trap(frmedithisto::kModule, QStringLiteral("txtYear_LostFocus"), [&] {
        // With no case number there is nothing to load. An unchanged year also ends here, so
        // merely passing through the box neither reloads the case nor asks about unsaved changes.
        if (txtSampleID->text().trimmed().isEmpty() || txtYear->text() == m_shownYear)
            return;
        if (!leaveGuard().mayLeave()) {
            txtYear->setText(m_shownYear);
            return;
        }
        LoadAllDetails();
        disableAllSaves();
    });
}

// Switches between histology and cytology, keeping the number and year, and loads the case of that
// number in the other department. The guard is asked before the mode changes, so on a refusal
// letter, tabs and case still agree.
void frmEditHisto::lblDisp_Click()
{
    trap(frmedithisto::kModule, QStringLiteral("lblDisp_Click"), [&] {
        if (!leaveGuard().mayLeave())
            return;
        setMode(mode() == CaseDept::Histology ? CaseDept::Cytology : CaseDept::Histology);
        LoadAllDetails();
    });
}

void frmEditHisto::UpDown1_Click(bool up)
{
    trap(frmedithisto::kModule, QStringLiteral("UpDown1_Click"), [&] {
        resetInactivity();
        if (!leaveGuard().mayLeave())
            return;
        // Counts from the number in the box and holds the result in range: down from 1 gives 0,
        // which becomes 1 again, and up from 99999999 stays there. The case is loaded again even
        // when the number did not move.
        const qint64 n = qint64(Val(txtSampleID->text())) + (up ? 1 : -1);
        txtSampleID->setText(QString::number(std::clamp<qint64>(n, 1, UpDownMax)));
        LoadAllDetails();
        disableAllSaves();
    });
}

// Steps to the neighbouring case: index 1 is the next one, index 0 the previous one, matching the
// tooltips set in buildTop.
void frmEditHisto::iRelevant_Click(int index)
{
    trap(frmedithisto::kModule, QStringLiteral("iRelevant_Click"), [&] {
        if (!leaveGuard().mayLeave())
            return;
        // The open tab decides which department's cases are searched. The Demographics tab belongs
        // to neither, so there the current mode decides.
        const int tab = ssTab1->currentIndex();
        const CaseDept table = tab == TabWork || tab == TabHistoReport ? CaseDept::Histology
                               : tab == TabCytology                    ? CaseDept::Cytology
                                                                       : mode();
        // Without a neighbour the number stays as it is, and the load below reads that same case
        // again.
        if (auto n = AdjacentCase(table, txtYear->text(), qint64(Val(txtSampleID->text())), index == 1))
            txtSampleID->setText(QString::number(*n));
        LoadAllDetails();
    });
}

void frmEditHisto::imgLast_Click()
{
    trap(frmedithisto::kModule, QStringLiteral("imgLast_Click"), [&] {
        if (!leaveGuard().mayLeave())
            return;
        const int tab = ssTab1->currentIndex();
        if (tab == TabDemographics)
            disableAllSaves();
        const CaseDept table = tab == TabWork || tab == TabHistoReport ? CaseDept::Histology
                               : tab == TabCytology                    ? CaseDept::Cytology
                                                                       : mode();
        // The last case may lie in another year than the one shown, so year and number are both
        // replaced. If none is found, both boxes keep their values and that case is loaded again.
        if (auto last = LastCase(table, mode())) {
            txtYear->setText(last->year);
            txtSampleID->setText(QString::number(last->number));
        }
        LoadAllDetails();
        disableAllSaves();
    });
}

// Opens a case from the recent list. The entry's text is split into year, department and number,
// and all three must be set before LoadAllDetails, which reads the boxes and the mode.
void frmEditHisto::cMRU_Click(int index)
{
    trap(frmedithisto::kModule, QStringLiteral("cMRU_Click"), [&] {
        // An index below zero means no entry is chosen. It is tested first, so the user is not
        // asked about unsaved changes when there is no case to go to.
        if (index < 0 || !leaveGuard().mayLeave())
            return;
        const CaseKeyParts p = ParseCaseKey(cMRU->itemText(index));
        txtYear->setText(p.year);
        setMode(p.dept);
        txtSampleID->setText(p.number);
        LoadAllDetails();
        m_demoSaveOffered = false;
        bSave->setEnabled(false);
    });
}

// ------------------------------------------------------------------ loading

void frmEditHisto::ClearAll()
{
    for (QLabel* l : {lblA, lblB, lblC, lblD, lblVal})
        l->clear();
    // This range spans both departments: 3 to 5 are specimens D to F of the work screen, 6 to 9
    // the cytology specimens.
    for (int i = 3; i <= 9; ++i)
        c[size_t(i)]->setCurrentText(QString());
    t->clear();
    txtCyto->clear();
}

// Replaces the whole screen with the case named by the number, the year and the mode. The old
// records are dropped first, then demographics, copy mark, department tabs and comments are
// loaded, and last one report: the one belonging to the open tab. The other report waits until
// ssTab1_Click shows its tab. Unsaved changes are not asked about here, so a caller that moves the
// user off a case must ask the guard first.
void frmEditHisto::LoadAllDetails()
{
    trap(frmedithisto::kModule, QStringLiteral("LoadAllDetails"), [&] {
        // Set before anything is emptied or filled, so that these changes cannot switch the save
        // buttons on.
        m_loading = true;
        // A report the case has not shown is not asked about: its records
        // are watched from their load on.
        for (EditRecord* r : {m_demo, m_histo, m_cyto}) {
            r->clear();
            leaveGuard().unwatch(r);
        }
        // The demographics are loaded for every case, so they are watched at once.
        leaveGuard().watch(m_demo);
        ClearAll();
        LoadDemographics();
        // The case on show: the row's own year stands in the year box now.
        rememberShownCase();
        CheckCC();
        // This is asked twice, since the answer can change in between: CheckDepartments may hide
        // the open tab, and Qt then moves to another one. On the Demographics tab the mode
        // decides, so in cytology mode the cytology report is read.
        const auto histologyTab = [&] {
            const int tab = ssTab1->currentIndex();
            return tab == TabWork || tab == TabHistoReport || (tab == TabDemographics && mode() == CaseDept::Histology);
        };
        CheckDepartments(histologyTab() ? CaseDept::Histology : CaseDept::Cytology);
        LoadComments();
        if (m_demo->loadedOnce())
            m_demo->takeState(); // with the demographic comment
        if (histologyTab())
            LoadHisto(true);
        else
            LoadCyto(true);
        m_loading = false;
        enableHistoSaves(false);
        enableCytoSaves(false);
    });
    // Repeated outside the trapped block because an error can leave that block before its own
    // reset. If the flag stayed set, no save button could be enabled and no tab would read its
    // report.
    m_loading = false;
}

// Marks the tabs of a department that has a report for this case and hides those of the other.
// readNext names the report LoadAllDetails is about to read, which is left out of the search.
void frmEditHisto::CheckDepartments(CaseDept readNext)
{
    // The report mark of the case shown before goes: only a case with a
    // cytology report is marked. (The histology loads put back their own tabs'
    // captions.) The report about to be read marks its own tabs from the row
    // it reads: it is not looked for twice.
    ssTab1->setTabText(TabCytology, QStringLiteral("Cytology"));
    // Without a number or a year there is no case to look up, and the visible tabs stay as they
    // are.
    if (txtSampleID->text().trimmed().isEmpty() || txtYear->text().trimmed().isEmpty())
        return;
    const qint64 n = qint64(Val(txtSampleID->text()));
    // The lookup stands last in the condition, so it runs only when the department is in use, is
    // the current mode and is not about to be read anyway.
    if (readNext != CaseDept::Histology && DEPTHISTO() && mode() == CaseDept::Histology
        && AreHistoResultsPresent(n, txtYear->text())) {
        ssTab1->setTabText(TabWork, QStringLiteral("<<Histology Work Screen>>"));
        ssTab1->setTabText(TabHistoReport, QStringLiteral("<<Histology Report>>"));
        ssTab1->setTabVisible(TabCytology, false);
    }
    if (readNext != CaseDept::Cytology && DEPTCYTO() && mode() == CaseDept::Cytology
        && AreCytoResultsPresent(n, txtYear->text()))
        markCytologyReport();
}

// Marks the cytology tab and hides both histology tabs. If one of those is open, Qt moves to
// another tab, which LoadAllDetails allows for by asking for the open tab again afterwards.
void frmEditHisto::markCytologyReport()
{
    ssTab1->setTabText(TabCytology, QStringLiteral("<<Cytology>>"));
    ssTab1->setTabVisible(TabWork, false);
    ssTab1->setTabVisible(TabHistoReport, false);
}

void frmEditHisto::ssTab1_Click(int tab)
{
    trap(frmedithisto::kModule, QStringLiteral("ssTab1_Click"), [&] {
        // Done before the loading test, so the print buttons match the open tab even when the tab
        // changes during a load.
        bPrint->setVisible(tab != TabDemographics);
        bPrintHold->setVisible(tab != TabDemographics);
        if (m_loading)
            return;
        // A tab drops nothing typed: what was typed on another tab stays,
        // and is asked about when the case is left. A report is read the
        // first time its tab is shown for the case.
        m_loading = true;
        // The two histology tabs share one record: going from the report to the work screen reads
        // nothing again. LoadAllDetails clears both records, so each new case is read afresh when
        // its tab is first shown.
        if ((tab == TabWork || tab == TabHistoReport) && !m_histo->loadedOnce())
            LoadHisto();
        else if (tab == TabCytology && !m_cyto->loadedOnce())
            LoadCyto();
        m_loading = false;
    });
    // Clears the flag also when an error ended the read early, so that later edits can still
    // enable the save buttons.
    m_loading = false;
}

} // namespace qv

#include "moc_frmEditHisto.cpp"
