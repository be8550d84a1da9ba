/*
 * Shows one semen sample at a time, found by its number, for entering patient details and
 * analysis, then saving, validating, ordering or printing it. loadSample reads the stored rows
 * into m_rows, paints the boxes and hands the rows to two edit records, m_demo and m_results,
 * which work out what has been typed since. An action runs checksPass, has sampleSave turn the
 * records' changes into one SemenSave, and gives that to store. Actions work on m_typed and
 * m_stored, the sample loaded, because the number box may already hold something else. Moves to
 * another sample go through the leave guard first, except after a save that stored the typing, and
 * m_loading marks the time when boxes change without anybody typing.
 */
#include "histology/screens/frmEditSemen.h"
#include "histology/screens/frmSemenHistory.h"
#include "histology/screens/RecentList.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/Installation.h"
#include "frame/core/ProgramStarter.h"
#include "frame/core/Settings.h"
#include "frame/core/UserStore.h"
#include "frame/core/basDates.h"
#include "frame/core/basLibrary.h"
#include "db/GuardedWrite.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basDatesScreen.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/frmDemogCheck.h"
#include "histology/CaseFeed.h"
#include "histology/CaseStore.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/core/BoxRules.h"
#include "frame/core/TextWidths.h"
#include "results/ChemistryView.h"
#include "results/EntrySideButtons.h"
#include "results/SampleNumber.h"
#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmeditsemen {
const QString kModule = QStringLiteral("frmEditSemen");
// No sample on show, or its number emptied from the box: a side button then
// has no sample to act on (the offset alone names none).
// The sample loaded, whatever has been typed over its number since.
bool noSampleShown(const QString& loaded)
{
    return SampleNumberValue(loaded) <= 0;
}
// Position i means the same measurement here, in MotilityLabels and in txtMotility. bindRecords
// pairs the three by index, so a change of order in one of them alone would store a percentage
// under another column.
const char* const MotilityColumns[5] = {"MotilityPro", "MotilityNonPro", "MotilityNonMotile", "Motility",
                                        "MotilitySlow"};
// The clinical details a semen sample keeps.
constexpr int ClinicalDetailsWidth = 30;
// The analysis' Valid as read, kept with the details it closes (it is not a
// column of their row: the store holds it in the save's transaction).
const QString AnalysisMark = QStringLiteral("AnalysisValid");
} // namespace frmeditsemen
// These captions serve twice: as the labels laid out beside the boxes in build, and as the names
// under which the boxes are bound to the results record.
const char* const MotilityLabels[5] = {"% Progressive", "% Non-Progressive", "% Non Motile", "% Motile",
                                       "% Slow Progressive"};

namespace frmeditsemen {
// NoInsert matters for the editable boxes: without it Qt adds a typed text to the drop-down list
// when Enter is pressed, and a one-off ward or GP would then be offered like a listed one.
QComboBox* combo(const QString& name, bool editable = true)
{
    auto* c = named(new QComboBox, name);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QToolButton* arrow(const QString& name, Qt::ArrowType a)
{
    auto* b = named(new QToolButton, name);
    b->setArrowType(a);
    return b;
}

// Window and button roles are both set so that one helper serves a label (the chart caption) and a
// push button (the cc button). A plain label does not paint its own background, hence the
// auto-fill.
void setColours(QWidget* w, const QColor& back, const QColor& fore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Button, back);
    p.setColor(QPalette::ButtonText, fore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// An empty palette makes the widget take its colours from its parent or the application again, so
// nothing has to remember what they were before setColours.
void normalColours(QWidget* w)
{
    w->setPalette(QPalette());
}
} // namespace frmeditsemen

// The feed's doubled quote, as it reads on screen (the feed row stays as it is).
QString undoubled(QString text)
{
    // Takes one quote out of the first doubled pair: "O''Brien" becomes "O'Brien". A later pair in
    // the same text stays, and a text without a pair comes back unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("''"));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

} // namespace

// The order counts. build creates the widgets, wire and bindRecords need them to exist, and the
// lists are filled before the first sample is loaded so that filling them cannot disturb a loaded
// value. The last step selects the number, ready to be typed over.
frmEditSemen::frmEditSemen(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Semen Analysis"));
    build();
    wire();
    bindRecords();
    // Filling the lists and setting the dates sends change signals. With the flag up, the handlers
    // that would light the Save buttons or rebuild the address line stay quiet.
    m_loading = true;
    m_titleOptionRead = SemenMorphologyTitleOption();
    showMorphTitle(m_titleOptionRead);
    FillLists();
    FillMRU(cMRU);
    cmdViewMicroRep->setVisible(RTFView());
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
        d->setDate(Clock::now().date());
    // A workstation with no remembered number starts at sample 1. cmdSave_Click and Form_Unload
    // write this setting.
    txtSampleID->setText(GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedSemen"), QStringLiteral("1")));
    m_loading = false;
    // The flag can be down here because loadSample raises it for itself and puts it back
    // afterwards.
    LoadAllDetails();
    enableSaves(false);
    enableInactivityClose(pBar, 600);
    txtSampleID->selectAll();
}

// The object names given here are working keys as well as labels: sampleSave asks the records by
// object name whether a box changed, and bindRecords lists the boxes a validated analysis closes
// by theirs. Renaming a widget therefore means looking at both.
void frmEditSemen::build()
{
    txtSampleID = named(new QLineEdit, QStringLiteral("txtSampleID"));
    cMRU = frmeditsemen::combo(QStringLiteral("cMRU"), false);
    UpDown1_up = frmeditsemen::arrow(QStringLiteral("UpDown1_up"), Qt::UpArrow);
    UpDown1_down = frmeditsemen::arrow(QStringLiteral("UpDown1_down"), Qt::DownArrow);
    iRelevant[0] = frmeditsemen::arrow(QStringLiteral("iRelevant_0"), Qt::LeftArrow);
    iRelevant[1] = frmeditsemen::arrow(QStringLiteral("iRelevant_1"), Qt::RightArrow);
    txtChart = named(new QLineEdit, QStringLiteral("txtChart"));
    lblChartNumber = named(new QLabel, QStringLiteral("lblChartNumber"));
    txtAandE = named(new QLineEdit, QStringLiteral("txtAandE"));
    txtName = named(new QLineEdit, QStringLiteral("txtName"));
    txtDoB = named(new QLineEdit, QStringLiteral("txtDoB"));
    txtAge = named(new QLineEdit, QStringLiteral("txtAge"));
    // Read-only stops typing but not events, so the event filter still receives clicks and keys
    // here and steps the sex through txtSex_Click. The starting "Male" does not last: painting a
    // sample with no stored row empties the box.
    txtSex = named(new QLineEdit(QStringLiteral("Male")), QStringLiteral("txtSex"));
    txtSex->setReadOnly(true);
    // Wide enough for their longest ordinary content.
    WideEnoughFor(txtChart, QStringLiteral("MM0000000"));
    WideEnoughFor(txtDoB, QStringLiteral("00/00/0000"));
    WideEnoughFor(txtName, QStringLiteral("Fitzgerald-O'Brien, Margaret"));
    bsearch = named(new QPushButton(QStringLiteral("Se&arch")), QStringLiteral("bsearch"));
    bDoB = named(new QPushButton(QStringLiteral("S&earch")), QStringLiteral("bDoB"));
    lNoPrevious = named(new QLabel(QStringLiteral("No Previous Details")), QStringLiteral("lNoPrevious"));
    lNoPrevious->hide();
    lblAddWardGP = named(new QLabel, QStringLiteral("lblAddWardGP"));
    cmdDartViewer = named(new QPushButton(QStringLiteral("Documents")), QStringLiteral("cmdDartViewer"));

    fraDemographics = named(new QGroupBox, QStringLiteral("fraDemographics"));
    cmbHospital = frmeditsemen::combo(QStringLiteral("cmbHospital"));
    cmbWard = frmeditsemen::combo(QStringLiteral("cmbWard"));
    cmbClinician = frmeditsemen::combo(QStringLiteral("cmbClinician"));
    cmbGP = frmeditsemen::combo(QStringLiteral("cmbGP"));
    taddress[0] = named(new QLineEdit, QStringLiteral("taddress_0"));
    taddress[1] = named(new QLineEdit, QStringLiteral("taddress_1"));
    cmbClinDetails = frmeditsemen::combo(QStringLiteral("cmbClinDetails"));
    txtDemographicComment = named(new QPlainTextEdit, QStringLiteral("txtDemographicComment"));
    cmbDemogComments = frmeditsemen::combo(QStringLiteral("cmbDemogComments"), false);
    cmdCopyTo = named(new QPushButton(QStringLiteral("++ cc ++")), QStringLiteral("cmdCopyTo"));
    lblName = named(new QLabel, QStringLiteral("lblName"));
    lblChart = named(new QLabel, QStringLiteral("lblChart"));
    lblDoB = named(new QLabel, QStringLiteral("lblDoB"));
    lblAge = named(new QLabel, QStringLiteral("lblAge"));
    lblSex = named(new QLabel, QStringLiteral("lblSex"));

    fraDate = named(new QGroupBox(QStringLiteral("Sample Date")), QStringLiteral("fraDate"));
    dtSampleDate = DatePickerBox(QStringLiteral("dtSampleDate"));
    tSampleTime = TimeBox(QStringLiteral("tSampleTime"));
    dtRecDate = DatePickerBox(QStringLiteral("dtRecDate"));
    tRecTime = TimeBox(QStringLiteral("tRecTime"));
    dtRunDate = DatePickerBox(QStringLiteral("dtRunDate"));
    cRooH[0] = named(new QRadioButton(QStringLiteral("Routine")), QStringLiteral("cRooH_0"));
    cRooH[1] = named(new QRadioButton(QStringLiteral("Out of Hours")), QStringLiteral("cRooH_1"));
    // Index 0 points left and 1 points right for the three dates. DateArrow_Click reads the index
    // as a day back or a day forward, so the two must stay in step.
    for (int i = 0; i < 2; ++i) {
        const Qt::ArrowType a = i == 0 ? Qt::LeftArrow : Qt::RightArrow;
        iSampleDate[size_t(i)] = frmeditsemen::arrow(QStringLiteral("iSampleDate_%1").arg(i), a);
        iRecDate[size_t(i)] = frmeditsemen::arrow(QStringLiteral("iRecDate_%1").arg(i), a);
        iRunDate[size_t(i)] = frmeditsemen::arrow(QStringLiteral("iRunDate_%1").arg(i), a);
    }
    for (int i = 0; i < 3; ++i)
        iToday[size_t(i)] = named(new QPushButton(QStringLiteral("Today")), QStringLiteral("iToday_%1").arg(i));
    lblDateError = named(new QLabel(QStringLiteral("Date Sequence Error")), QStringLiteral("lblDateError"));
    lblDateError->hide();

    fraSpecimen = named(new QGroupBox, QStringLiteral("fraSpecimen"));
    cmbVolume = frmeditsemen::combo(QStringLiteral("cmbVolume"));
    cmbCount = frmeditsemen::combo(QStringLiteral("cmbCount"));
    cmbConsistency = frmeditsemen::combo(QStringLiteral("cmbConsistency"));
    cmbSpecimenType = frmeditsemen::combo(QStringLiteral("cmbSpecimenType"));
    fraMotility = named(new QGroupBox(QStringLiteral("Motility")), QStringLiteral("fraMotility"));
    auto* ml = new QGridLayout(fraMotility);
    for (int i = 0; i < 5; ++i) {
        txtMotility[size_t(i)] = named(new QLineEdit, QStringLiteral("txtMotility_%1").arg(i));
        udMotility_up[size_t(i)] = frmeditsemen::arrow(QStringLiteral("udMotility_%1_up").arg(i), Qt::UpArrow);
        udMotility_down[size_t(i)] = frmeditsemen::arrow(QStringLiteral("udMotility_%1_down").arg(i), Qt::DownArrow);
        ml->addWidget(new QLabel(QLatin1String(MotilityLabels[i])), i, 0);
        ml->addWidget(txtMotility[size_t(i)], i, 1);
        ml->addWidget(udMotility_up[size_t(i)], i, 2);
        ml->addWidget(udMotility_down[size_t(i)], i, 3);
    }
    txtMorphology = named(new QLineEdit, QStringLiteral("txtMorphology"));
    lblSemenMorph = named(new QLabel, QStringLiteral("lblSemenMorph"));
    txtSemenComment = named(new QPlainTextEdit, QStringLiteral("txtSemenComment"));
    cmbSemenComments = frmeditsemen::combo(QStringLiteral("cmbSemenComments"), false);

    cmdSave = named(new QPushButton(QStringLiteral("&Save")), QStringLiteral("cmdSave"));
    cmdSaveHold = named(new QPushButton(QStringLiteral("Save && &Hold")), QStringLiteral("cmdSaveHold"));
    cmdValidate = named(new QPushButton(QStringLiteral("&Validate")), QStringLiteral("cmdValidate"));
    bPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("bPrint"));
    bPrintHold = named(new QPushButton(QStringLiteral("Print && Hold")), QStringLiteral("bPrintHold"));
    cmdOrderSemen = named(new QPushButton(QStringLiteral("Order Analysis")), QStringLiteral("cmdOrderSemen"));
    cmdSemenHistory = named(new QPushButton(QStringLiteral("&History")), QStringLiteral("cmdSemenHistory"));
    cmdArchive = named(new QPushButton(QStringLiteral("Archived Entries")), QStringLiteral("cmdArchive"));
    cmdViewMicroRep = named(new QPushButton(QStringLiteral("View Reports")), QStringLiteral("cmdViewMicroRep"));
    bViewBB = named(new QPushButton(QStringLiteral("Transfusion Details")), QStringLiteral("bViewBB"));
    bFAX = named(new QPushButton(QStringLiteral("FAX")), QStringLiteral("bFAX_0"));
    cmdSetPrinter = named(new QToolButton, QStringLiteral("cmdSetPrinter"));
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    // In a dialog, Enter pressed in a text box can set off a push button that has auto-default on.
    // Turning it off keeps Enter, which the number box lets through, from saving or printing by
    // accident.
    for (QPushButton* b : {cmdSave, cmdSaveHold, cmdValidate, bPrint, bPrintHold, cmdOrderSemen, cmdSemenHistory,
                           cmdArchive, cmdViewMicroRep, bViewBB, bFAX, bCancel, bsearch, bDoB, cmdCopyTo, cmdDartViewer})
        b->setAutoDefault(false);
    setCancelButton(bCancel);
    pBar = named(new QProgressBar, QStringLiteral("pBar"));
    // The same 600 that the constructor gives to enableInactivityClose together with this bar;
    // change them together.
    pBar->setMaximum(600);

    // Layout.
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel(QStringLiteral("Sample ID")));
    number->addWidget(txtSampleID);
    number->addWidget(UpDown1_up);
    number->addWidget(UpDown1_down);
    number->addWidget(iRelevant[0]);
    number->addWidget(iRelevant[1]);
    number->addWidget(new QLabel(QStringLiteral("MRU")));
    number->addWidget(cMRU);
    number->addStretch();
    auto* pat = new QGridLayout;
    pat->addWidget(lblChartNumber, 0, 0);
    pat->addWidget(txtChart, 0, 1);
    pat->addWidget(new QLabel(QStringLiteral("A and E")), 0, 2);
    pat->addWidget(txtAandE, 0, 3);
    pat->addWidget(cmdDartViewer, 0, 4);
    pat->addWidget(new QLabel(QStringLiteral("Name")), 1, 0);
    pat->addWidget(txtName, 1, 1, 1, 3);
    pat->addWidget(bsearch, 1, 4);
    pat->addWidget(new QLabel(QStringLiteral("D.o.B.")), 2, 0);
    pat->addWidget(txtDoB, 2, 1);
    pat->addWidget(txtAge, 2, 2);
    pat->addWidget(txtSex, 2, 3);
    pat->addWidget(bDoB, 2, 4);
    pat->addWidget(lNoPrevious, 3, 0, 1, 2);
    pat->addWidget(lblAddWardGP, 3, 2, 1, 3);
    auto* demo = new QGridLayout(fraDemographics);
    demo->addWidget(new QLabel(QStringLiteral("Hospital")), 0, 0);
    demo->addWidget(cmbHospital, 0, 1);
    demo->addWidget(new QLabel(QStringLiteral("Ward")), 1, 0);
    demo->addWidget(cmbWard, 1, 1);
    demo->addWidget(new QLabel(QStringLiteral("Clinician")), 2, 0);
    demo->addWidget(cmbClinician, 2, 1);
    demo->addWidget(new QLabel(QStringLiteral("GP")), 3, 0);
    demo->addWidget(cmbGP, 3, 1);
    demo->addWidget(new QLabel(QStringLiteral("Address")), 4, 0);
    demo->addWidget(taddress[0], 4, 1);
    demo->addWidget(taddress[1], 5, 1);
    demo->addWidget(new QLabel(QStringLiteral("Cl Details")), 6, 0);
    demo->addWidget(cmbClinDetails, 6, 1);
    demo->addWidget(cmbDemogComments, 7, 0);
    demo->addWidget(txtDemographicComment, 7, 1);
    demo->addWidget(cmdCopyTo, 8, 1);
    // A second showing of the patient's details inside the demographics frame. wire feeds these
    // labels from the boxes above, and nothing reads them back.
    auto* mirror = new QHBoxLayout;
    for (QLabel* l : {lblName, lblChart, lblDoB, lblAge, lblSex})
        mirror->addWidget(l);
    demo->addLayout(mirror, 9, 0, 1, 2);
    auto* dates = new QGridLayout(fraDate);
    const std::pair<QDateEdit*, std::array<QToolButton*, 2>*> rows[] = {
        {dtSampleDate, &iSampleDate}, {dtRecDate, &iRecDate}, {dtRunDate, &iRunDate}};
    const char* const dateLabels[3] = {"Sample Date", "Received in Lab", "Run Date"};
    for (int r = 0; r < 3; ++r) {
        dates->addWidget(new QLabel(QLatin1String(dateLabels[r])), r, 0);
        dates->addWidget((*rows[r].second)[0], r, 1);
        dates->addWidget(rows[r].first, r, 2);
        dates->addWidget((*rows[r].second)[1], r, 3);
        // The Today buttons are not numbered in row order: 0 belongs to the run date, 1 to the
        // sample date and 2 to the received date. Rows 0, 1 and 2 (sample, received, run)
        // therefore take buttons 1, 2 and 0, matching what iToday_Click does with the index.
        dates->addWidget(iToday[size_t(r == 2 ? 0 : r + 1)], r, 4);
    }
    dates->addWidget(tSampleTime, 0, 5);
    dates->addWidget(tRecTime, 1, 5);
    dates->addWidget(cRooH[0], 3, 0);
    dates->addWidget(cRooH[1], 3, 1);
    dates->addWidget(lblDateError, 3, 2, 1, 3);
    auto* specimen = new QGridLayout(fraSpecimen);
    specimen->addWidget(new QLabel(QStringLiteral("Volume")), 0, 0);
    specimen->addWidget(cmbVolume, 0, 1);
    specimen->addWidget(new QLabel(QStringLiteral("mL")), 0, 2);
    specimen->addWidget(new QLabel(QStringLiteral("Count")), 1, 0);
    specimen->addWidget(cmbCount, 1, 1);
    specimen->addWidget(new QLabel(QStringLiteral("Million per mL")), 1, 2);
    specimen->addWidget(new QLabel(QStringLiteral("Consistency")), 2, 0);
    specimen->addWidget(cmbConsistency, 2, 1);
    specimen->addWidget(new QLabel(QStringLiteral("Specimen Type")), 3, 0);
    specimen->addWidget(cmbSpecimenType, 3, 1);
    specimen->addWidget(fraMotility, 4, 0, 1, 3);
    specimen->addWidget(lblSemenMorph, 5, 0);
    specimen->addWidget(txtMorphology, 5, 1);
    specimen->addWidget(cmbSemenComments, 6, 0);
    specimen->addWidget(txtSemenComment, 6, 1, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QWidget* b : std::initializer_list<QWidget*>{cmdSave, cmdSaveHold, cmdValidate, bPrint, bPrintHold,
                                                      cmdOrderSemen, cmdSemenHistory, cmdArchive, cmdViewMicroRep,
                                                      bViewBB, bFAX, cmdSetPrinter, bCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(number);
    left->addLayout(pat);
    left->addWidget(fraDemographics);
    left->addWidget(fraDate);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(fraSpecimen, 1);
    body->addLayout(buttons);
    auto* v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addWidget(pBar);
}

// Joins the widgets to their handlers. Handlers on textEdited, activated and clicked answer to the
// user alone, while those on textChanged, editTextChanged and dateChanged also run when code sets
// a value, which is why several of these test m_loading.
void frmEditSemen::wire()
{
    // Labels have no click signal and line edits no signal for a mouse click, so clicks on the
    // chart caption, the morphology title and the sex box, along with focus and key handling, come
    // through eventFilter. A widget left out of this list gets none of that treatment.
    for (QObject* o : std::initializer_list<QObject*>{txtSampleID, txtChart, txtAandE, txtName, txtDoB, txtSex, cmbWard,
                                                       cmbGP, cmbClinician, cmbClinDetails, taddress[0], taddress[1],
                                                       txtDemographicComment, txtSemenComment, cmbConsistency,
                                                       lblChartNumber, lblSemenMorph, txtMorphology})
        o->installEventFilter(this);
    ChooseByClickOnly(cMRU);
    for (QLineEdit* m : txtMotility)
        m->installEventFilter(this);

    connect(UpDown1_up, &QToolButton::clicked, this, [this] { UpDown1_Click(true); });
    connect(UpDown1_down, &QToolButton::clicked, this, [this] { UpDown1_Click(false); });
    for (int i = 0; i < 2; ++i)
        connect(iRelevant[size_t(i)], &QToolButton::clicked, this, [this, i] { iRelevant_Click(i); });
    // The activated signal comes from a choice by the user, so refilling the list from code loads
    // no sample. The guard is asked before the number box is touched; if the user stays, number
    // and sample still agree.
    connect(cMRU, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!leaveGuard().mayLeave())
            return;
        txtSampleID->setText(cMRU->currentText());
        LoadAllDetails();
        enableSaves(false);
    });

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdSaveHold, &QPushButton::clicked, this, [this] { cmdSaveHold_Click(); });
    connect(cmdValidate, &QPushButton::clicked, this, [this] { cmdValidate_Click(); });
    connect(bPrint, &QPushButton::clicked, this, [this] { bPrint_Click(); });
    connect(bPrintHold, &QPushButton::clicked, this, [this] { bPrintHold_Click(); });
    connect(cmdOrderSemen, &QPushButton::clicked, this, [this] { cmdOrderSemen_Click(); });
    connect(bFAX, &QPushButton::clicked, this, [this] { resetInactivity(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(cmdSetPrinter, &QToolButton::clicked, this, [this] { cmdSetPrinter_Click(); });
    connect(cmdDartViewer, &QPushButton::clicked, this, [this] { cmdDartViewer_Click(); });

    // Screens of other areas.
    enableForOpener(cmdCopyTo, SemenSideScreens::copyTo);
    // A side button for the sample on show does nothing while no sample is
    // shown: no screen opens for, and nothing is stored under, a number of none.
    connect(cmdCopyTo, &QPushButton::clicked, this, [this] {
        if (frmeditsemen::noSampleShown(m_typed))
            return;
        // The recipients already on the request, joined by spaces. With no clinician the empty
        // middle part leaves two spaces inside the text; the trim affects the ends alone.
        const QString original =
            QStringList{cmbWard->currentText(), cmbClinician->currentText(), cmbGP->currentText()}.join(QLatin1Char(' ')).trimmed();
        callOpener(SemenSideScreens::copyTo, *this, m_stored, original);
        // Recipients may have been added or removed in the screen just opened, so the button's
        // caption and colour are worked out again.
        CheckCC();
    });
    for (QPushButton* b : {bsearch, bDoB}) {
        enableForOpener(b, SemenSideScreens::patientSearch);
        const bool byName = b == bsearch;
        connect(b, &QPushButton::clicked, this, [this, byName] {
            resetInactivity();
            if (!SemenSideScreens::patientSearch)
                return;
            // False means that no earlier details were found, and the "No Previous Details" label
            // is flashed. On true nothing more is done here, since the search screen has this
            // screen to copy into.
            if (!SemenSideScreens::patientSearch(*this, byName ? QStringLiteral("Name") : QStringLiteral("D.o.B."),
                                                 byName ? txtName->text() : txtDoB->text()))
                FlashNoPrevious(lNoPrevious);
        });
    }
    enableForOpener(cmdViewMicroRep, SemenSideScreens::storedReports);
    connect(cmdViewMicroRep, &QPushButton::clicked, this,
            [this] {
                // This opener takes the stored number, the archive opener below takes the number
                // as typed without its offset. Swapping the two would look up another sample.
                if (!frmeditsemen::noSampleShown(m_typed))
                    callOpener(SemenSideScreens::storedReports, m_stored, QStringLiteral("Z"));
            });
    connect(cmdArchive, &QPushButton::clicked, this, [this] {
        if (!frmeditsemen::noSampleShown(m_typed))
            callOpener(SemenSideScreens::auditMicro, SampleNumberValue(m_typed));
    });
    connect(bViewBB, &QPushButton::clicked, this, [this] {
        resetInactivity();
        if (!txtChart->text().trimmed().isEmpty())
            callOpener(SemenSideScreens::viewBB, txtChart->text());
    });
    connect(cmdSemenHistory, &QPushButton::clicked, this, [this] {
        auto& h = Screen::instance<frmSemenHistory>();
        h.setName(txtName->text());
        h.showModal();
    });

    // Results.
    const auto mark = [this] {
        // The test matters for the date boxes, whose dateChanged also fires while a load sets
        // them. Without it a sample just read would come up with its Save buttons lit.
        if (!m_loading)
            enableSaves(true);
    };
    // The count has a handler of its own because one of its values also hides and empties the
    // motility boxes.
    connect(cmbCount, qOverload<int>(&QComboBox::activated), this, [this] { cmbCount_Click(); });
    for (QComboBox* c : {cmbVolume, cmbConsistency, cmbSpecimenType})
        connect(c, qOverload<int>(&QComboBox::activated), this, mark);
    for (int i = 0; i < 5; ++i) {
        connect(udMotility_up[size_t(i)], &QToolButton::clicked, this, [this, i] { udMotility_Click(i, true); });
        connect(udMotility_down[size_t(i)], &QToolButton::clicked, this, [this, i] { udMotility_Click(i, false); });
    }
    // A pick list, not a field: the chosen text is added at the end of the comment with a space
    // after it, and the box is then blanked so that it never looks like a stored value. The
    // buttons are lit by the comment's own textChanged, connected in bindRecords.
    connect(cmbSemenComments, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        txtSemenComment->setPlainText(txtSemenComment->toPlainText() + cmbSemenComments->itemText(i) + QLatin1Char(' '));
        cmbSemenComments->setCurrentIndex(-1);
    });
    connect(cmbDemogComments, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        txtDemographicComment->setPlainText(txtDemographicComment->toPlainText() + cmbDemogComments->itemText(i) +
                                            QLatin1Char(' '));
        cmbDemogComments->setCurrentIndex(-1);
    });

    // Patient and requester.
    connect(txtChart, &QLineEdit::textChanged, lblChart, &QLabel::setText);
    // textChanged, not textEdited, so that the copy also follows a load, a lookup or a corrected
    // spelling.
    connect(txtName, &QLineEdit::textChanged, lblName, &QLabel::setText);
    connect(txtDoB, &QLineEdit::textChanged, lblDoB, &QLabel::setText);
    connect(txtAge, &QLineEdit::textChanged, lblAge, &QLabel::setText);
    connect(txtSex, &QLineEdit::textChanged, lblSex, &QLabel::setText);
    for (QLineEdit* e : {txtChart, txtName, txtDoB, txtAge, taddress[0], taddress[1]})
        connect(e, &QLineEdit::textEdited, this, mark);
    // Catches typing as well as choosing. During a load the line would be rebuilt for each box in
    // turn, so loadSample builds it once at the end instead.
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP})
        connect(c, &QComboBox::editTextChanged, this, [this] {
            if (!m_loading)
                SetWardClinGP();
        });
    for (QLineEdit* a : taddress)
        connect(a, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                SetWardClinGP();
        });
    for (QComboBox* c : {cmbWard, cmbClinician, cmbClinDetails})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, mark] {
            SetWardClinGP();
            mark();
        });
    // A GP as requester implies the ward "GP", so choosing one replaces the ward on show. The
    // editTextChanged handler below does the same for a GP that is typed or set by code.
    connect(cmbGP, qOverload<int>(&QComboBox::activated), this, [this, mark] {
        resetInactivity();
        cmbWard->setCurrentText(QStringLiteral("GP"));
        SetWardClinGP();
        mark();
    });
    // Emptying the GP leaves the ward alone. Without the m_loading test, a load that puts a stored
    // GP into its box would replace a stored ward with "GP".
    connect(cmbGP, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_loading && !text.trimmed().isEmpty())
            cmbWard->setCurrentText(QStringLiteral("GP"));
    });
    // Choosing from the list takes the hospital at once. A hospital merely typed is left to the
    // leave guard, set up in bindRecords.
    connect(cmbHospital, qOverload<int>(&QComboBox::activated), this, [this, mark] {
        takeHospital();
        mark();
    });
    for (QRadioButton* r : cRooH)
        connect(r, &QRadioButton::clicked, this, mark);
    connect(tSampleTime, &QLineEdit::textEdited, this, mark);
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
        connect(d, &QDateEdit::dateChanged, this, [this, mark] {
            resetInactivity();
            mark();
        });
    // The date order is checked whenever a date or time changes, however it
    // changed (calendar, typing, arrows, Today, a load): a time still being
    // typed is no time yet and the dates alone are compared meanwhile.
    for (QDateEdit* d : {dtRunDate, dtSampleDate, dtRecDate})
        connect(d, &QDateEdit::dateChanged, this, [this] { SetDatesColour(this); });
    for (QLineEdit* t : {tSampleTime, tRecTime})
        connect(t, &QLineEdit::textChanged, this, [this] { SetDatesColour(this); });
    for (int i = 0; i < 2; ++i) {
        connect(iRunDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtRunDate, i); });
        connect(iSampleDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtSampleDate, i); });
        connect(iRecDate[size_t(i)], &QToolButton::clicked, this, [this, i] { DateArrow_Click(dtRecDate, i); });
    }
    for (int i = 0; i < 3; ++i)
        connect(iToday[size_t(i)], &QPushButton::clicked, this, [this, i] { iToday_Click(i); });
}

// Sees the events of the widgets listed in wire before they do. Returning true ends the event
// here, so the widget never gets it; the other events fall through to the base class at the end.
// Leaving a box tidies or looks up its value, a mouse release acts as a click, and keys are
// filtered, expanded or used to light the Save buttons.
bool frmEditSemen::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Focus also goes out when the user switches to another window or opens a drop-down list.
        // Neither means the box is finished with; treating them so would look up a half-typed ward
        // while its list is opening, or reload the sample on a window switch.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_loading) {
            if (watched == txtSampleID)
                txtSampleID_LostFocus();
            else if (watched == txtChart)
                txtChart_LostFocus();
            else if (watched == txtAandE)
                txtAandE_LostFocus();
            else if (watched == txtName)
                txtName_LostFocus();
            else if (watched == txtDoB)
                txtDoB_LostFocus();
            else if (watched == cmbWard)
                cmbWard_LostFocus();
            else if (watched == cmbGP)
                cmbGP_LostFocus();
            else if (watched == cmbClinician)
                cmbClinician_LostFocus();
            else if ((watched == taddress[0] || watched == taddress[1]) && m_demo->boxChanged(static_cast<QWidget*>(watched))) {
                // The case of what was typed; a stored line stays as it is.
                auto* a = static_cast<QLineEdit*>(watched);
                a->setText(initial2upper(a->text()));
            }
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        // The release, not the press, counts as the click. It is swallowed once handled.
        if (watched == lblChartNumber) {
            lblChartNumber_Click();
            return true;
        }
        if (watched == lblSemenMorph) {
            lblSemenMorph_Click();
            return true;
        }
        if (watched == txtSex) {
            txtSex_Click();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (watched == txtSampleID) {
            // Digits, Backspace and Enter pass.
            const QString t = k->text();
            // Only printable characters that are not digits are stopped. Arrow keys carry no text
            // and shortcuts such as Ctrl+V carry a control character, so both pass; pasted text is
            // therefore checked later, by ParseSampleNumber when the box is left.
            if (!t.isEmpty() && !t.at(0).isDigit() && k->key() != Qt::Key_Backspace && k->key() != Qt::Key_Return &&
                k->key() != Qt::Key_Enter && t.at(0).isPrint())
                return true;
        } else if (watched == txtSex) {
            // A character typed acts as a click; Escape, Tab and Enter go on.
            if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
                txtSex_Click();
                return true;
            }
        } else if (watched == cmbConsistency) {
            if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
                cmbConsistency_Key(k->text());
                return true;
            }
        } else if (watched == txtSemenComment) {
            // Taken here so that the box itself does not act on these two keys;
            // txtSemenComment_KeyDown does the expanding and the picking.
            if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_F3) {
                txtSemenComment_KeyDown(k->key());
                return true;
            }
            if (!k->text().isEmpty())
                enableSaves(true);
        } else if (watched == txtDemographicComment) {
            if (k->key() == Qt::Key_F2) {
                // The two characters before the caret as a code; what was typed
                // after the caret stays.
                const QString all = txtDemographicComment->toPlainText();
                const int caret = std::clamp(txtDemographicComment->textCursor().position(), 0, int(all.size()));
                // The code is as long as the text allows: two characters normally, one when the
                // caret stands after the first character, none at the very start.
                const int n = std::min(2, caret);
                const auto e = ExpandFirstCode(all, caret, {{n, n}},
                                               [](const QString& code) { return ListText(QStringLiteral("DE"), code); });
                // No code found: the key is used up and text and caret stay as they were.
                if (!e)
                    return true;
                txtDemographicComment->setPlainText(e->text);
                // setPlainText sends the caret back to the start of the text. It is put where the
                // expansion ended, so that typing can go on from there.
                QTextCursor cur = txtDemographicComment->textCursor();
                cur.setPosition(e->caret);
                txtDemographicComment->setTextCursor(cur);
                enableSaves(true);
                return true;
            }
            if (k->key() == Qt::Key_F3) {
                PickCannedComment(this, txtDemographicComment, ListTexts(QStringLiteral("DE"), false));
                return true;
            }
            if (!k->text().isEmpty())
                enableSaves(true);
        } else if (watched == txtMorphology || txtMotility.end() != std::find(txtMotility.begin(), txtMotility.end(), watched)) {
            // Here the text of the key is not tested, so an arrow key lights the buttons too. That
            // stores nothing by itself, since a save is built from what the records find changed.
            enableSaves(true);
        } else if (!k->text().isEmpty() &&
                   (watched == txtChart || watched == txtName || watched == txtDoB || watched == taddress[0] ||
                    watched == taddress[1] || watched == cmbWard || watched == cmbClinician || watched == cmbGP)) {
            enableSaves(true);
            if (watched == cmbGP)
                cmbWard->setCurrentText(QStringLiteral("GP"));
        }
    }
    return Screen::eventFilter(watched, e);
}

// The requester lists start as those of this installation's own hospital; takeHospital refills
// them when another is chosen. The types "SE" and "DE" used for the two comment pick lists are the
// same ones the F2 and F3 keys look up.
void frmEditSemen::FillLists()
{
    trap(frmeditsemen::kModule, QStringLiteral("FillLists"), [&] {
        FillGPsClinWard(this, HospName[0]);
        const std::pair<QComboBox*, const char*> lists[] = {
            {cmbHospital, "HO"},          {cmbConsistency, "SemenConsistency"}, {cmbVolume, "SemenVolume"},
            {cmbCount, "SemenCount"},     {cmbSpecimenType, "SemenSpecimenType"}, {cmbSemenComments, "SE"},
            {cmbDemogComments, "DE"},     {cmbClinDetails, "CD"}};
        for (const auto& [box, type] : lists) {
            LoadListGeneric(box, QLatin1String(type));
            SetComboDropWidth(box);
        }
        // Whatever the filled list now shows is the starting point. Otherwise the guard would take
        // it for a hospital the user had typed.
        m_hospitalShown = cmbHospital->currentText();
    });
}

// Reads the number box, not the sample on show. loadSample calls it once for a fresh load and
// keeps the answer in m_stored, which the actions use from then on.
qint64 frmEditSemen::storedNumber() const
{
    return SemenStoredNumber(SampleNumberValue(txtSampleID->text()));
}

// The flag is kept apart from the buttons, so other code need not ask a widget whether saving is
// on offer.
bool frmEditSemen::savesEnabled() const
{
    return m_savesOffered;
}

bool frmEditSemen::validated() const
{
    // The analysis as read; the button's caption only shows it.
    return m_results->existed() && m_results->loaded(QStringLiteral("Valid")).toInt() == 1;
}

void frmEditSemen::enableSaves(bool on)
{
    // The buttons are lit for the user's sake; what a save stores and what the
    // guard asks about are worked out from the records.
    m_savesOffered = on;
    cmdSave->setEnabled(on);
    cmdSaveHold->setEnabled(on);
}

// Ties the boxes to the two edit records, says what a validated analysis closes, and sets up the
// leave guard. bind and BindList give a box a column that the record reads and writes. watch only
// notices a change; what is typed there is stored by code in sampleSave, so a newly watched box
// needs its own lines in that method too.
void frmEditSemen::bindRecords()
{
    using namespace frmeditsemen;
    m_demo = new EditRecord(this, QStringLiteral("Demographic Details"));
    m_demo->setQuestion(QStringLiteral("Demographic Details have changed!\nSave?"));
    const BoxRule routine = RoutineRule();
    const BoxRule runDate = RunDateRule();
    // The two radio buttons make one column: "1" for Routine, "0" for Out of Hours. As there is no
    // single widget to bind, bindCustom is given a pair of functions to read and to show the
    // choice.
    m_demo->bind(txtChart, QStringLiteral("Chart"), BoxRule::text(ChartWidth), QStringLiteral("Chart"))
        .bind(txtAandE, QStringLiteral("AandE"), BoxRule::text(AandEWidth), QStringLiteral("A and E"))
        .bind(txtName, QStringLiteral("PatName"), BoxRule::text(PatNameWidth), QStringLiteral("Name"))
        .bind(txtDoB, QStringLiteral("DoB"), BirthDateRule(), QStringLiteral("D.o.B."))
        .bind(txtAge, QStringLiteral("Age"), BoxRule::text(), QStringLiteral("Age"))
        .bind(txtSex, QStringLiteral("Sex"), SexRule(), QStringLiteral("Sex"))
        .bind(taddress[0], QStringLiteral("Addr0"), BoxRule::text(), QStringLiteral("Address"))
        .bind(taddress[1], QStringLiteral("Addr1"), BoxRule::text(), QStringLiteral("Address"))
        .bindCustom(
            QStringLiteral("cRooH"), [this] { return cRooH[0]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); },
            [this](const QString& s) { cRooH[s == QLatin1String("1") ? 0 : 1]->setChecked(true); }, QStringLiteral("RooH"),
            routine, QStringLiteral("Routine"))
        .bind(dtRunDate, QStringLiteral("RunDate"), runDate, QStringLiteral("Run Date"))
        // The date and time boxes of one column each: written by the save.
        .watch(dtSampleDate, BoxRule::date(), QStringLiteral("Sample Date"))
        .watch(tSampleTime, BoxRule::text(), QStringLiteral("Sample Date"))
        .watch(dtRecDate, BoxRule::date(), QStringLiteral("Received in Lab"))
        .watch(tRecTime, BoxRule::text(), QStringLiteral("Received in Lab"))
        .watch(txtDemographicComment, BoxRule::lines(), QStringLiteral("Demographic Comment"));
    BindList(*m_demo, cmbWard, QStringLiteral("Ward"), BoxRule::text(SourceWidth), QStringLiteral("Ward"));
    BindList(*m_demo, cmbClinician, QStringLiteral("Clinician"), BoxRule::text(SourceWidth), QStringLiteral("Clinician"));
    BindList(*m_demo, cmbGP, QStringLiteral("GP"), BoxRule::text(SourceWidth), QStringLiteral("GP"));
    BindList(*m_demo, cmbClinDetails, QStringLiteral("ClDetails"), BoxRule::text(ClinicalDetailsWidth),
             QStringLiteral("Clinical Details"));

    // A validated analysis closes the requester, the dates and the
    // demographic comment; the patient's identity stays open.
    QStringList closed = SemenDetailsClosedByAnalysis();
    for (QWidget* w : std::initializer_list<QWidget*>{dtSampleDate, tSampleTime, dtRecDate, tRecTime, txtDemographicComment})
        closed.append(w->objectName());
    // The mark has to be supplied by loadSample through keepLoaded on each load, as no column of
    // the Demographics row fills it. A load that skipped it would leave this lock judging by the
    // previous sample.
    m_demo->lockWith(AnalysisMark, QStringLiteral("validated"), closed);

    m_results = new EditRecord(this, QStringLiteral("Semen Details"));
    m_results->setQuestion(QStringLiteral("Semen Details have changed!\nSave?"));
    // A validated analysis takes no save but its un-validation's, also when
    // another workstation validated it after this one read it.
    m_results->lockWith(QStringLiteral("Valid"));
    BindList(*m_results, cmbVolume, QStringLiteral("Volume"), BoxRule::text(5), QStringLiteral("Volume"));
    BindList(*m_results, cmbCount, QStringLiteral("SemenCount"), BoxRule::text(50), QStringLiteral("Count"));
    BindList(*m_results, cmbConsistency, QStringLiteral("Consistency"), BoxRule::text(), QStringLiteral("Consistency"));
    BindList(*m_results, cmbSpecimenType, QStringLiteral("SpecimenType"), BoxRule::text(),
             QStringLiteral("Specimen Type"));
    for (int i = 0; i < 5; ++i)
        m_results->bind(txtMotility[size_t(i)], QLatin1String(MotilityColumns[i]), BoxRule::text(5),
                        QLatin1String(MotilityLabels[i]));
    // The morphology pair and the semen comment are rows of their own, written
    // by the save over what was loaded.
    m_results->watch(txtMorphology, BoxRule::text(50), QStringLiteral("Morphology"))
        .bindCustom(
            QStringLiteral("lblSemenMorph"), [this] { return m_morphTitle; },
            [this](const QString& s) { showMorphTitle(s); }, QString(), BoxRule::text(), QStringLiteral("Morphology"))
        .watch(txtSemenComment, BoxRule::lines(), QStringLiteral("Semen Comment"));

    // A hospital typed and not taken (it is taken when chosen from the list,
    // offering its wards, clinicians and GPs) is asked about on every road:
    // Yes takes it, No shows the hospital before the typing.
    leaveGuard().watch(
        QStringLiteral("The hospital typed"),
        [this] { return cmbHospital->currentText().trimmed() != m_hospitalShown.trimmed(); },
        [this] { cmbHospital->setCurrentText(m_hospitalShown); },
        [this] {
            takeHospital();
            return true;
        });
    // Registered after the hospital, whose Yes refills the ward, clinician and GP lists that
    // belong to the first record.
    leaveGuard().watch(m_demo);
    leaveGuard().watch(m_results);
    // Both records share one save, so answering Yes stores details and analysis together and not
    // one without the other. A false from saveChanged means that nothing was stored.
    leaveGuard().setSave([this] { return saveChanged(); });

    // Any change lights the Save buttons.
    const auto lit = [this] {
        if (!m_loading)
            enableSaves(true);
    };
    // The routine choice and the morphology title match none of these widget types. They light the
    // buttons elsewhere: through the radio buttons' clicked signal and in lblSemenMorph_Click.
    for (EditRecord* r : {m_demo, m_results})
        for (const EditRecord::Box& b : r->boxes()) {
            if (auto* e = qobject_cast<QLineEdit*>(b.widget.data()))
                connect(e, &QLineEdit::textChanged, this, lit);
            else if (auto* p = qobject_cast<QPlainTextEdit*>(b.widget.data()))
                connect(p, &QPlainTextEdit::textChanged, this, lit);
            else if (auto* c = qobject_cast<QComboBox*>(b.widget.data()))
                connect(c, &QComboBox::currentTextChanged, this, lit);
            else if (auto* d = qobject_cast<QDateEdit*>(b.widget.data()))
                connect(d, &QDateEdit::dateChanged, this, lit);
        }
}

// Disabling a frame disables what is inside it. Chart, A and E number, name, date of birth and sex
// lie outside the three frames, so they can still be corrected on a validated sample.
void frmEditSemen::setFramesLocked(bool locked)
{
    for (QWidget* f : {static_cast<QWidget*>(fraSpecimen), static_cast<QWidget*>(fraDemographics),
                       static_cast<QWidget*>(fraDate)})
        f->setEnabled(!locked);
}

// Shows or hides and no more. Emptying the boxes is left to cmbCount_Click, so a load that hides
// them does not change a value.
void frmEditSemen::showMotility(bool shown)
{
    fraMotility->setVisible(shown);
}

// Loads the sample whose number is in the box and drops what was typed on the previous one.
// Callers must have passed the leave guard, stored the typing, or found nothing changed.
void frmEditSemen::LoadAllDetails()
{
    loadSample(false);
    enableSaves(false);
}

// Taking a hospital means two things: it becomes the one the guard compares with, so there is no
// more question about it, and the requester lists become its own.
void frmEditSemen::takeHospital()
{
    m_hospitalShown = cmbHospital->currentText();
    FillGPsClinWard(this, cmbHospital->currentText());
}

// Sets the hospital box, the chart caption and m_foreign together. An empty hospital counts as
// this installation's own. m_foreign makes checksPass ask for confirmation, so it must agree with
// the red and yellow caption the user sees.
void frmEditSemen::setChartLabel(const QString& hospital)
{
    const QString site = initial2upper(HospName[0]);
    m_foreign = false;
    if (hospital.trimmed().isEmpty()) {
        cmbHospital->setCurrentText(site);
        // Read back from the box, so that the guard later compares the box with what it really
        // shows.
        m_hospitalShown = cmbHospital->currentText();
        m_chartCaption = site + QStringLiteral(" Chart #");
        lblChartNumber->setText(m_chartCaption);
        frmeditsemen::normalColours(lblChartNumber);
        return;
    }
    cmbHospital->setCurrentText(hospital.trimmed());
    m_hospitalShown = cmbHospital->currentText();
    m_chartCaption = hospital.trimmed() + QStringLiteral(" Chart #");
    lblChartNumber->setText(m_chartCaption);
    // Letter case and outer spaces do not make a patient foreign: "GENERAL " matches "General".
    // The caption still shows the name as stored.
    if (hospital.trimmed().compare(HospName[0].trimmed(), Qt::CaseInsensitive) == 0) {
        frmeditsemen::normalColours(lblChartNumber);
    } else {
        frmeditsemen::setColours(lblChartNumber, Qt::red, Qt::yellow);
        m_foreign = true;
    }
}

// The one place where rows reach the screen. With keepTyped false it shows the number in the box
// afresh. With true it reads the sample on show again: typed values stay in their boxes, but the
// stored values they are compared with become the new ones, so the next save writes over what is
// stored now. readAgainKeepingTyping is the road that keeps the older comparison.
void frmEditSemen::loadSample(bool keepTyped)
{
    // The earlier value is put back at the end, not a plain false, so a load started inside
    // another one does not end the outer one's silence.
    const bool loading = m_loading;
    m_loading = true;
    trap(frmeditsemen::kModule, QStringLiteral("LoadAllDetails"), [&] {
        // A fresh load takes the number box; a refresh reads the sample on show.
        if (!keepTyped) {
            // From here until the next fresh load these two name the sample on show. Saves, checks
            // and side buttons use them, so typing a new number cannot send this sample's results
            // to another one.
            m_typed = txtSampleID->text();
            m_stored = storedNumber();
        }
        // With no number nothing is read. The empty rows make both paint methods show an unstored
        // sample, and the archive button stays hidden.
        const bool blank = m_typed.trimmed().isEmpty();
        m_rows = blank ? SemenRows{} : LoadSemenRows(m_stored);
        const SemenRows& rows = m_rows;
        const db::Values key{{QStringLiteral("SampleID"), m_stored}};
        m_demo->setSource(QStringLiteral("Demographics"), key);
        m_results->setSource(QStringLiteral("SemenResults"), key);
        bViewBB->setEnabled(false);
        // On a refresh the painting is passed in as a function, because the record has to set the
        // typed values aside before the boxes are overwritten.
        if (keepTyped) {
            m_demo->reloadKeepingTyped(rows.demographics.value_or(db::Row()), rows.demographics.has_value(),
                                       [&] { paintDemographics(rows.demographics, rows.demographicComment); });
            m_results->reloadKeepingTyped(rows.results.value_or(db::Row()), rows.results.has_value(),
                                          [&] { paintAnalysis(rows); });
        } else {
            // Painting comes before loading: it fills the boxes that belong to no column (dates
            // with times, comments, morphology), so the record starts from boxes that already show
            // this sample.
            paintDemographics(rows.demographics, rows.demographicComment);
            rows.demographics ? m_demo->load(*rows.demographics) : m_demo->loadAbsent();
            paintAnalysis(rows);
            rows.results ? m_results->load(*rows.results) : m_results->loadAbsent();
            // Done on a fresh load alone. A refresh leaves the hospital, the caption and m_foreign
            // as the user has them, also when the foreign mark was cleared by a click on the
            // caption.
            setChartLabel(rows.demographics ? (*rows.demographics)["Hospital"].toString() : QString());
        }
        // A sample without a results row counts as not validated.
        const bool valid = rows.results && (*rows.results)["Valid"].toInt() == 1;
        // Hands the details record the mark its lock looks at, 1 or 0. It must follow the load
        // above, which starts the record's loaded values anew.
        m_demo->keepLoaded(frmeditsemen::AnalysisMark, valid ? 1 : 0);
        cmdValidate->setText(valid ? QStringLiteral("&VALID") : QStringLiteral("&Validate"));
        // A validated analysis: results, requester and dates cannot be changed
        // until it is un-validated.
        setFramesLocked(valid);
        showMotility(cmbCount->currentText() != AspermiaCount);
        cmdArchive->setVisible(!blank && HasSemenAudit(m_stored));
        enableForOpener(cmdArchive, SemenSideScreens::auditMicro);
        // Held back while the boxes were being filled, so it is called once now that ward, GP,
        // clinician and address are in place.
        SetWardClinGP();
        CheckPrevious();
        CheckCC();
    });
    m_loading = loading;
}

// Refreshes the sample but lets a value still typed be judged against what it was typed over. Say
// Volume was read as 2, 3 was typed, and another workstation has stored 4: loadSample(true) alone
// would make 4 the loaded value, and a save would replace it unseen. Here 2 is put back as the
// loaded value, so the later save can still notice the change. The records in keep get this
// treatment; the others take the new rows.
void frmEditSemen::readAgainKeepingTyping(const QList<EditRecord*>& keep)
{
    // The columns typed into, with the values they were typed over.
    struct Held {
        EditRecord* record;
        QString column;
        QVariant loaded;
    };
    QList<Held> held;
    for (EditRecord* r : keep)
        for (const EditRecord::Box& b : r->boxes())
            if (!b.column.isEmpty() && r->columnChanged(b.column))
                held.append({r, b.column, r->loaded(b.column)});
    // The date and time boxes write one column each.
    const std::pair<QString, std::pair<QWidget*, QWidget*>> dates[] = {
        {QStringLiteral("SampleDate"), {dtSampleDate, tSampleTime}}, {QStringLiteral("RecDate"), {dtRecDate, tRecTime}}};
    for (const auto& [column, boxes] : dates)
        if (keep.contains(m_demo) && (m_demo->boxChanged(boxes.first) || m_demo->boxChanged(boxes.second)))
            held.append({m_demo, column, m_demo->loaded(column)});
    // The comments and the morphology pair are compared through m_rows, not through a record's
    // columns, so their old rows have to be saved here and put back below.
    const SemenRows before = m_rows;
    loadSample(true);
    // What this road wrote is now as loaded; what is still typed stays over
    // what it was typed over.
    for (const Held& h : std::as_const(held))
        if (h.record->columnChanged(h.column)
            || (h.column == QLatin1String("SampleDate") && (m_demo->boxChanged(dtSampleDate) || m_demo->boxChanged(tSampleTime)))
            || (h.column == QLatin1String("RecDate") && (m_demo->boxChanged(dtRecDate) || m_demo->boxChanged(tRecTime))))
            h.record->keepLoaded(h.column, h.loaded);
    // Decided after the refresh: a comment that now equals the stored one no longer counts as
    // typed and takes its new row.
    if (keep.contains(m_demo) && m_demo->boxChanged(txtDemographicComment))
        m_rows.demographicComment = before.demographicComment;
    if (!keep.contains(m_results))
        return;
    if (m_results->boxChanged(txtSemenComment))
        m_rows.semenComment = before.semenComment;
    // Value and title are saved as one pair, so a change in either keeps both old rows.
    if (m_results->boxChanged(txtMorphology) || BoxNamedChanged(*m_results, lblSemenMorph->objectName())) {
        m_rows.morphologyValue = before.morphologyValue;
        m_rows.morphologyTitle = before.morphologyTitle;
    }
}

// For a stored sample it fills just the dates, times and comment; the other boxes get their values
// when the record loads the row. With no row it must set the whole group itself, or the previous
// patient's name and address would stay on show.
void frmEditSemen::paintDemographics(const std::optional<db::Row>& row, const std::optional<db::Row>& comment)
{
    const QDate today = Clock::now().date();
    // One column holds date and time, and midnight stands for no time given: 09:30 is shown as
    // 09:30, but 00:00 as an empty time box.
    const auto timeOf = [](const QDateTime& t) {
        return !t.isValid() || t.time() == QTime(0, 0) ? QString() : t.time().toString(QStringLiteral("hh:mm"));
    };
    const auto showTime = [](QLineEdit* box, const QString& time) {
        if (time.isEmpty())
            EmptyTimeBox(box);
        else
            box->setText(time);
    };
    if (!row) {
        // A new sample.
        const bool routine = IsRoutine(Clock::now());
        cRooH[routine ? 0 : 1]->setChecked(true);
        for (QDateEdit* p : {dtRunDate, dtSampleDate, dtRecDate})
            p->setDate(today);
        for (QLineEdit* e : {txtChart, txtAandE, txtName, taddress[0], taddress[1], txtSex, txtDoB, txtAge})
            e->clear();
        cmbWard->setCurrentText(QStringLiteral("GP"));
        for (QComboBox* c : {cmbClinician, cmbGP, cmbClinDetails})
            c->setCurrentText(QString());
        showTime(tSampleTime, QString());
        showTime(tRecTime, QString());
    } else {
        const db::Row& d = *row;
        const QDate run = d["RunDate"].toDateTime().date();
        // Missing dates fall back to something usable: run and sample dates to today, and the
        // received date to the run date. The run date must be set first, as the received date
        // reads it from the box.
        dtRunDate->setDate(run.isValid() ? run : today);
        const QDateTime sample = d["SampleDate"].toDateTime();
        dtSampleDate->setDate(sample.isValid() ? sample.date() : today);
        showTime(tSampleTime, timeOf(sample));
        const QDateTime rec = d["RecDate"].toDateTime();
        dtRecDate->setDate(rec.isValid() ? rec.date() : dtRunDate->date());
        showTime(tRecTime, timeOf(rec));
    }
    txtDemographicComment->setPlainText(comment ? ShownLines((*comment)["Comment"].toString()) : QString());
}

// With a results row the volume, count, consistency, type and motility boxes are left for the
// record to fill. Without one they are reset here so that nothing of the previous sample remains.
// Morphology and the comment are rows of their own and are painted in both cases.
void frmEditSemen::paintAnalysis(const SemenRows& rows)
{
    if (!rows.results) {
        for (QComboBox* c : {cmbVolume, cmbCount, cmbConsistency})
            c->setCurrentText(QString());
        cmbSpecimenType->setCurrentText(QStringLiteral("Semen"));
        for (QLineEdit* m : txtMotility)
            m->clear();
    }
    txtMorphology->setText(rows.morphologyValue ? (*rows.morphologyValue)["Result"].toString() : QString());
    // A stored sample keeps the title it was saved with, whatever the option says now.
    const QString stored = rows.morphologyTitle ? (*rows.morphologyTitle)["Result"].toString() : QString();
    // The option is read again for an untitled sample, so a title chosen at another workstation
    // since the screen opened is used.
    if (stored.isEmpty())
        m_titleOptionRead = SemenMorphologyTitleOption();
    showMorphTitle(stored.isEmpty() ? m_titleOptionRead : stored);
    txtSemenComment->setPlainText(rows.semenComment ? ShownLines((*rows.semenComment)["Comment"].toString())
                                                    : QString());
}

// The History button appears when the name on show has an earlier semen sample than this one. It
// must run after the name has been painted.
void frmEditSemen::CheckPrevious()
{
    trap(frmeditsemen::kModule, QStringLiteral("CheckPrevious"), [&] {
        cmdSemenHistory->setVisible(HasEarlierSemen(txtName->text(), m_stored));
    });
}

// Starts from the plain look and adds bold, colour and plus signs only when copy recipients are
// stored. That way a sample without a number, or one whose recipients were removed, does not keep
// the previous look.
void frmEditSemen::CheckCC()
{
    trap(frmeditsemen::kModule, QStringLiteral("CheckCC"), [&] {
        QFont f = cmdCopyTo->font();
        cmdCopyTo->setText(QStringLiteral("cc"));
        f.setBold(false);
        cmdCopyTo->setFont(f);
        frmeditsemen::normalColours(cmdCopyTo);
        if (m_typed.trimmed().isEmpty())
            return;
        if (HasCopyRecipients(m_stored)) {
            cmdCopyTo->setText(QStringLiteral("++ cc ++"));
            f.setBold(true);
            cmdCopyTo->setFont(f);
            frmeditsemen::setColours(cmdCopyTo, QColor(255, 127, 128), Qt::black);
        }
    });
}

// ------------------------------------------------------------------ the number

void frmEditSemen::goTo(qint64 typed)
{
    // When the user chooses to stay, the number box goes back to the loaded sample's number.
    // Otherwise the box would name one sample while the screen shows another.
    if (!leaveGuard().mayLeave()) {
        txtSampleID->setText(m_typed);
        return;
    }
    txtSampleID->setText(QString::number(typed));
    LoadAllDetails();
}

void frmEditSemen::txtSampleID_LostFocus()
{
    // An empty or unreadable number clears the box and takes the focus back, while the sample
    // loaded stays on show. A readable one goes through goTo and its guard.
    const QString text = txtSampleID->text();
    const std::optional<qint64> n = text.trimmed().isEmpty() ? std::nullopt : ParseSampleNumber(text);
    if (!n) {
        txtSampleID->clear();
        txtSampleID->setFocus();
        return;
    }
    // Compared as a rewritten number, so the way it was typed makes no difference. If something
    // has been typed on this sample, it is neither read again nor asked about: the user has not
    // left it.
    if (QString::number(*n) == m_typed) {
        // The same sample: read again unless something was typed on it.
        txtSampleID->setText(m_typed);
        if (!leaveGuard().changed())
            LoadAllDetails();
        return;
    }
    goTo(*n);
}

// Steps from the number in the box, which may have been typed over, not from the sample on show.
void frmEditSemen::UpDown1_Click(bool up)
{
    resetInactivity();
    const qint64 n = SampleNumberValue(txtSampleID->text()) + (up ? 1 : -1);
    // The allowed numbers run from 1 to 99999999. Down from 1 gives 0 and up from 99999999 gives
    // 100000000; both are ignored and the sample stays.
    if (n < 1 || n > 99999999)
        return;
    goTo(n);
}

// Goes to the nearest stored semen sample on either side, skipping unused numbers. The store
// answers with a stored number, so the offset is taken off before it goes into the box. With no
// neighbour the box keeps its number and that sample is read afresh.
void frmEditSemen::iRelevant_Click(int index)
{
    trap(frmeditsemen::kModule, QStringLiteral("iRelevant_Click"), [&] {
        if (!leaveGuard().mayLeave())
            return;
        const auto other = AdjacentSemenSample(m_stored, index == 1);
        if (other)
            txtSampleID->setText(QString::number(*other - SemenOffset()));
        LoadAllDetails();
    });
}

// ------------------------------------------------------------------ actions

bool frmEditSemen::checksPass(SemenAction a)
{
    // Runs before anything is written, and the first objection ends the action. Answering Yes to
    // the sex question also returns false: the action stops so that the user can enter it, and has
    // to be started again. No lets the action go on without a sex.
    if (AsksSex(a) && txtSex->text().trimmed().isEmpty() &&
        iMsg(QStringLiteral("Sex not entered.\nDo you want to enter sex now?"), vbYesNo + vbQuestion) == vbYes)
        return false;
    // The sample on show is the one acted on, whatever has been typed over its number.
    const SemenCheckInput in{m_typed, txtName->text(), cmbWard->currentText(), cmbGP->currentText(),
                             m_foreign, dtRunDate->date(), dtSampleDate->date()};
    const QString refusal = SemenActionRefusal(a, in);
    // The date refusal is recognised by its opening words, so it can be told after the hospital
    // question. Rewording it in SemenActionRefusal without changing this line would make it an
    // ordinary refusal, told first.
    const bool dates = refusal.startsWith(QLatin1String("Sample Date After"));
    if (!refusal.isEmpty() && !dates) {
        iMsg(refusal, vbOKOnly + vbCritical);
        return false;
    }
    // Save & Hold checks the dates before the hospital.
    if (ConfirmsHospital(a) && m_foreign && !(dates && a == SemenAction::SaveHold) &&
        iMsg(QStringLiteral("Confirm this Patient has\n") + m_chartCaption, vbYesNo + vbQuestion) != vbYes)
        return false;
    if (dates) {
        iMsg(refusal);
        return false;
    }
    // A sample time that is no time stops the action before anything is written.
    if (ClassifyTime(tSampleTime->text()) == TimeBoxState::Invalid) {
        iMsg(QStringLiteral("Invalid Time"), vbExclamation);
        return false;
    }
    // A typed value that cannot be stored as shown.
    // (Print stores no analysis: what is typed there waits.)
    QWidget* box = nullptr;
    for (EditRecord* r : {m_demo, m_results})
        if (const QString why = r == m_results && a == SemenAction::Print ? QString() : r->refusal(&box); !why.isEmpty()) {
            iMsg(why, vbExclamation);
            if (box)
                box->setFocus();
            return false;
        }
    return true;
}

// Builds the save without writing anything. Each changed value travels with the value or row it
// was read as, so the store can tell when another workstation changed it meanwhile. With a default
// SaveWhat the details, the analysis and both comments go, as far as they changed; the fields of
// what add validation marks or a print request, or leave the analysis out.
SemenSave frmEditSemen::sampleSave(const SaveWhat& what) const
{
    SemenSave s;
    s.stored = m_stored;
    s.user = UserName;
    s.hospital = HospName[0];
    // Both comments go with every save, as the demographics save stores them.
    if (BoxNamedChanged(*m_demo, txtDemographicComment->objectName()))
        s.comments.append({QStringLiteral("Demographic"), m_rows.demographicComment,
                           txtDemographicComment->toPlainText(), QStringLiteral("Demographic Comment")});
    if (BoxNamedChanged(*m_results, txtSemenComment->objectName()))
        s.comments.append(
            {QStringLiteral("Semen"), m_rows.semenComment, txtSemenComment->toPlainText(), QStringLiteral("Semen Comment")});

    const bool analysis = what.analysis;
    // resultsValid is an optional: a mark that is given counts as a change whether it is true or
    // false, so un-validating with no other edit still writes the results row.
    const bool resultsChanged = analysis && (!m_results->changes().isEmpty() || what.resultsValid);
    const bool morphologyChanged =
        analysis && (BoxNamedChanged(*m_results, txtMorphology->objectName())
                     || BoxNamedChanged(*m_results, lblSemenMorph->objectName()));
    // A sample written at all has its Demographics row: a new one as shown.
    const bool anything = m_demo->changed() || resultsChanged || morphologyChanged || !s.comments.isEmpty()
                          || what.demographicsValid || what.print;
    // Printing or validating alone is enough to create the Demographics row of a sample that has
    // none; with nothing changed and neither asked for, no row is written.
    s.demographics = RowEditOf(*m_demo, anything);
    // The analysis' mark is held by the store (the results' lock as read).
    s.demographics.lock.clear();
    // For a new row both date columns are stored as shown, even though the user left today's date
    // untouched.
    const bool whole = !m_demo->existed() && anything;
    // Joins a date box and a time box into their one column. A time that is not valid is passed on
    // as empty, so the date is still stored; a result that is no date at all is stored as null.
    const auto dateTime = [&](const QString& column, QDateEdit* date, QLineEdit* time) {
        if (whole || BoxNamedChanged(*m_demo, date->objectName()) || BoxNamedChanged(*m_demo, time->objectName())) {
            const QDateTime now = SemenDateTime(date->date(), ClassifyTime(time->text()) == TimeBoxState::Valid
                                                                  ? time->text()
                                                                  : QString());
            s.demographics.set(column, m_demo->loaded(column), now.isValid() ? QVariant(now) : db::nullDateTime());
        }
    };
    dateTime(QStringLiteral("SampleDate"), dtSampleDate, tSampleTime);
    dateTime(QStringLiteral("RecDate"), dtRecDate, tRecTime);
    // The mark is written when there is no row yet or when it differs from the one read.
    // Validating details that are already valid adds no change of this column.
    if (what.demographicsValid
        && (!m_demo->existed() || m_demo->loaded(QStringLiteral("Valid")).toInt() != int(*what.demographicsValid)))
        s.demographics.set(QStringLiteral("Valid"), m_demo->loaded(QStringLiteral("Valid")), *what.demographicsValid ? 1 : 0);
    // What is validated is what was shown: each detail nobody typed into only
    // while it still holds what was read.
    if (what.demographicsValid && *what.demographicsValid)
        s.demographics.unchanged = UntouchedAsRead(*m_demo);

    // Print comes with analysis false: the results and the morphology then stay out of the save
    // altogether and remain as typing on the screen.
    if (analysis) {
        s.results = RowEditOf(*m_results, resultsChanged);
        if (what.resultsValid
            && (!m_results->existed() || m_results->loaded(QStringLiteral("Valid")).toInt() != int(*what.resultsValid)))
            s.results.set(QStringLiteral("Valid"), m_results->loaded(QStringLiteral("Valid")), *what.resultsValid ? 1 : 0);
        if (what.resultsValid && *what.resultsValid)
            s.results.unchanged = UntouchedAsRead(*m_results);
        // Both halves go together with the rows they were read from, even if only one of them was
        // edited.
        if (morphologyChanged)
            s.morphology = SemenMorphologyEdit{m_rows.morphologyValue, m_rows.morphologyTitle, txtMorphology->text(),
                                               m_morphTitle};
    }
    // The printer chosen and the requester as shown travel inside the save, so the request and the
    // details it is about are handed over in one step.
    if (what.print) {
        s.print = true;
        s.printer = m_printer;
        s.ward = cmbWard->currentText();
        s.clinician = cmbClinician->currentText();
        s.gp = cmbGP->currentText();
    }
    return s;
}

// Runs the save and tells the user when it fails; true means stored. After a refusal because of a
// change made elsewhere the sample is read again with the typing kept, so the user can look and
// save again. Callers must not move to another sample on false.
bool frmEditSemen::store(const SemenSave& s, const QString& procedure)
{
    const bool ok = SaveOrTell(
        frmeditsemen::kModule, procedure, QStringLiteral("semen analysis"), m_typed,
        [&] {
            try {
                SaveSemenSample(s);
            } catch (const db::ChangedElsewhere& e) {
                // The date and time boxes by their captions.
                QStringList names;
                // These two columns are bound to no single box with a caption, so their names are
                // translated here for the message; the rest are passed on as columns.
                for (const QString& c : e.columns())
                    names.append(c.compare(QLatin1String("SampleDate"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Sample Date")
                                 : c.compare(QLatin1String("RecDate"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("Received in Lab")
                                     : c);
                RefuseAs(e, names);
            }
        },
        [&] {
            // An action that wrote nothing of the analysis (Print) leaves
            // the analysis typed over the values it was typed over.
            const bool analysis = s.results.changed() || s.morphology
                                  || std::any_of(s.comments.cbegin(), s.comments.cend(), [](const CommentEdit& c) {
                                         return c.discipline.compare(QLatin1String("Semen"), Qt::CaseInsensitive) == 0;
                                     });
            // If the refused save carried analysis data, the new rows become the base for all of
            // it, and saving again overwrites knowingly. Otherwise the details alone take the new
            // base; the analysis was not part of the refusal, so a change made to it elsewhere
            // must still be noticed later.
            if (analysis)
                loadSample(true);
            else
                readAgainKeepingTyping({m_results});
        },
        {m_demo, m_results}, QStringLiteral("The sample could not be saved."));
    return ok;
}

// The guard's Yes, using the checks of Save & Hold. The save goes to m_stored, so a number already
// typed into the box does not divert it; the load afterwards then takes the number in the box.
bool frmEditSemen::saveChanged()
{
    if (!checksPass(SemenAction::SaveHold))
        return false;
    if (!store(sampleSave({}), QStringLiteral("Form_QueryUnload")))
        return false;
    UPDATEMRU(m_typed, cMRU);
    loadSample(false);
    return true;
}

// Saves and moves on: after storing sample 120 it puts 120 among the recent numbers, remembers it
// as last used and shows 121. On a failed check or save it returns early and sample and typing
// stay.
void frmEditSemen::cmdSave_Click()
{
    resetInactivity();
    if (!checksPass(SemenAction::Save))
        return;
    // The progress text stands on the Save & Hold button although Save was pressed. It is put back
    // before the result is tested, so a failure does not leave "Saving" behind.
    cmdSaveHold->setText(QStringLiteral("Saving"));
    const bool ok = store(sampleSave({}), QStringLiteral("cmdSave_Click"));
    cmdSaveHold->setText(QStringLiteral("Save && &Hold"));
    if (!ok)
        return;
    const qint64 typed = SampleNumberValue(m_typed);
    UPDATEMRU(QString::number(typed), cMRU);
    SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedSemen"), QString::number(typed));
    // Everything typed is stored: the next sample needs no question.
    txtSampleID->setText(QString::number(typed + 1));
    LoadAllDetails();
    // LoadAllDetails has just turned the buttons off. They are lit again so that the next sample
    // can be saved without typing on it first.
    enableSaves(true);
    txtSampleID->selectAll();
    txtSampleID->setFocus();
}

// Same save as cmdSave_Click, but the sample stays on show. Reading it again makes the stored
// values the loaded ones, so the guard finds nothing left to ask about.
void frmEditSemen::cmdSaveHold_Click()
{
    resetInactivity();
    if (!checksPass(SemenAction::SaveHold))
        return;
    cmdSaveHold->setText(QStringLiteral("Saving"));
    const bool ok = store(sampleSave({}), QStringLiteral("cmdSaveHold_Click"));
    cmdSaveHold->setText(QStringLiteral("Save && &Hold"));
    if (!ok)
        return;
    UPDATEMRU(m_typed, cMRU);
    loadSample(false);
    enableSaves(false);
}

// One button for both directions, chosen by the state that was read and not by the caption.
// Validating stores what is typed and marks details and analysis valid in one save. Un-validating
// needs a password and clears both marks. The checks run for both.
void frmEditSemen::cmdValidate_Click()
{
    resetInactivity();
    if (!checksPass(SemenAction::Validate))
        return;
    if (!validated()) {
        cmdValidate->setText(QStringLiteral("Validating"));
        SaveWhat what;
        what.demographicsValid = true;
        what.resultsValid = true;
        if (!store(sampleSave(what), QStringLiteral("cmdValidate_Click"))) {
            // The caption is taken from the record again, not simply set back: after a refusal the
            // sample has been reread and may turn out to be validated by another workstation.
            cmdValidate->setText(validated() ? QStringLiteral("&VALID") : QStringLiteral("&Validate"));
            return;
        }
        UPDATEMRU(m_typed, cMRU);
        LoadAllDetails();
        return;
    }
    // The last argument hides what is typed. The entry is put into capitals before it is checked,
    // so letter case makes no difference to the user.
    const QString typed = iBOX(QStringLiteral("Unvalidate ! Enter Password"), QStringLiteral("Quorvane"), QString(), true);
    if (!VerifyUserPassword(typed.toUpper())) {
        // Read again, what was typed kept.
        UPDATEMRU(m_typed, cMRU);
        readAgainKeepingTyping({m_demo, m_results});
        return;
    }
    // False is a given value, unlike leaving the two fields empty, which would leave the marks as
    // they are.
    SaveWhat what;
    what.demographicsValid = false;
    what.resultsValid = false;
    if (store(sampleSave(what), QStringLiteral("cmdValidate_Click")))
        LoadAllDetails();
}

// Stores the details with the print request and goes to the next number. The analysis is left out,
// so anything typed there is still unsaved when goTo asks the guard; a user who decides to stay
// keeps it on the screen.
void frmEditSemen::bPrint_Click()
{
    resetInactivity();
    if (!checksPass(SemenAction::Print))
        return;
    SaveWhat what;
    what.analysis = false; // the results are not saved
    what.print = true;
    if (!store(sampleSave(what), QStringLiteral("bPrint_Click")))
        return;
    // The details are stored; the analysis typed is asked about before the
    // next sample is shown.
    readAgainKeepingTyping({m_demo, m_results});
    // Remembered first because loading the next sample turns the buttons off.
    const bool lit = savesEnabled();
    goTo(SampleNumberValue(m_typed) + 1);
    enableSaves(lit);
}

// Unlike Print, this stores the analysis too and marks it valid in the same save as the print
// request. The details' own mark is left alone. The sample stays on show and comes back with its
// frames locked.
void frmEditSemen::bPrintHold_Click()
{
    resetInactivity();
    if (!checksPass(SemenAction::PrintHold))
        return;
    SaveWhat what;
    what.resultsValid = true;
    what.print = true;
    if (store(sampleSave(what), QStringLiteral("bPrintHold_Click")))
        loadSample(false);
}

void frmEditSemen::cmdOrderSemen_Click()
{
    trap(frmeditsemen::kModule, QStringLiteral("cmdOrderSemen_Click"), [&] {
        if (m_typed.trimmed().isEmpty())
            return;
        // Noted before ordering, since ordering creates the row. If there was one already, the
        // record has it as its base and nothing needs to be read again.
        const bool absent = !m_results->existed();
        OrderSemenAnalysis(m_stored);
        // The row ordered is now the one the analysis is written over.
        if (absent)
            readAgainKeepingTyping({m_demo, m_results});
    });
    resetInactivity();
}

// m_morphTitle is the value the results record compares and saves; the label only displays it.
// Setting the label directly would change what is seen but not what is stored.
void frmEditSemen::showMorphTitle(const QString& title)
{
    m_morphTitle = title;
    lblSemenMorph->setText(title);
}

// A click does two things: it gives this sample the next title, and it stores that title as the
// option from which untitled samples start. The second can be refused or fail without undoing the
// first.
void frmEditSemen::lblSemenMorph_Click()
{
    // A validated analysis (its boxes shown disabled) keeps its title.
    if (validated())
        return;
    const QString title = NextMorphologyTitle(m_morphTitle);
    showMorphTitle(title);
    // The title set at another workstation meanwhile is not written over
    // unseen: this sample keeps the title shown, and the next click writes
    // knowingly. Any other failure is told: the title stays this sample's,
    // but the next samples would not start from it.
    SaveOrTell(
        frmeditsemen::kModule, QStringLiteral("lblSemenMorph_Click"), QStringLiteral("morphology title option"), {},
        [&] {
            // The title last read goes along, so that the store can tell whether another
            // workstation has changed the option. It moves up to the new title only once the write
            // has succeeded.
            SaveSemenMorphologyTitleOption(title, m_titleOptionRead);
            m_titleOptionRead = title;
        },
        [&] { m_titleOptionRead = SemenMorphologyTitleOption(); }, {},
        QStringLiteral("The morphology title could not be kept for the next samples."));
    enableSaves(true);
}

// With AspermiaCount chosen, motility has no meaning, so its boxes are hidden and emptied. Going
// back to another count shows them again, but empty.
void frmEditSemen::cmbCount_Click()
{
    enableSaves(true);
    const bool motile = cmbCount->currentText() != AspermiaCount;
    showMotility(motile);
    // None seen: no motility is stored.
    if (!motile)
        for (QLineEdit* m : txtMotility)
            m->clear();
}

// One letter picks the whole word: "w" or "W" gives Watery, M Mucoid and P Purulent. Any other
// character empties the box, which is how a wrong choice is removed from the keyboard.
void frmEditSemen::cmbConsistency_Key(const QString& key)
{
    const QChar c = key.isEmpty() ? QChar() : key.at(0).toUpper();
    cmbConsistency->setCurrentText(c == QLatin1Char('W')   ? QStringLiteral("Watery")
                                   : c == QLatin1Char('M') ? QStringLiteral("Mucoid")
                                   : c == QLatin1Char('P') ? QStringLiteral("Purulent")
                                                           : QString());
    enableSaves(true);
}

void frmEditSemen::udMotility_Click(int index, bool up)
{
    QLineEdit* box = txtMotility[size_t(index)];
    if (validated())
        return;
    box->setFocus();
    // An empty box starts from nought; a stored percentage moves by five from
    // its own value ("40.5" to "45.5"); a text that is no number ("Nil") is
    // left as it is, never taken for 0.
    const QString typed = box->text().trimmed();
    if (!typed.isEmpty() && !IsNumeric(typed))
        return;
    // The result is held between 0 and 100: 98 up gives 100, 3 down gives 0, and an empty box
    // gives 5 going up and 0 going down.
    const double value = std::clamp((typed.isEmpty() ? 0.0 : CDbl(typed)) + (up ? 5 : -5), 0.0, 100.0);
    box->setText(QString::number(value));
    enableSaves(true);
}

void frmEditSemen::txtSemenComment_KeyDown(int key)
{
    trap(frmeditsemen::kModule, QStringLiteral("txtSemenComment_KeyDown"), [&] {
        // F2 takes the last word of the whole comment, wherever the caret is, unlike the
        // demographic comment, which takes the characters before the caret. One letter is too
        // short to be a code, and an unknown code leaves the text alone. A match replaces just
        // that word and the caret goes to the end.
        if (key == Qt::Key_F2) {
            const QString text = txtSemenComment->toPlainText();
            const QString word = GetLastWord(text);
            if (word.size() <= 1)
                return;
            const QString found = ListText(QStringLiteral("SE"), word);
            if (!found.isEmpty()) {
                txtSemenComment->setPlainText(text.left(text.size() - word.size()) + found);
                txtSemenComment->moveCursor(QTextCursor::End);
            }
        } else if (key == Qt::Key_F3) {
            PickCannedComment(this, txtSemenComment, ListTexts(QStringLiteral("SE"), false));
        }
    });
}

// ------------------------------------------------------------------ patient

PatientControls frmEditSemen::patientControls()
{
    return PatientControlsOf(*this);
}

void frmEditSemen::txtChart_LostFocus()
{
    // Looks the patient up only while the name is empty, so leaving the chart box does not
    // overwrite a patient already on show. A click on the chart caption looks up regardless of the
    // name.
    trap(frmeditsemen::kModule, QStringLiteral("txtChart_LostFocus"), [&] {
        if (!txtChart->text().trimmed().isEmpty() && txtName->text().trimmed().isEmpty())
            LoadPatientFromChart(*this);
    });
}

// Treats the chart number as this hospital's own: the warning colours go and checksPass no longer
// asks for confirmation. With a chart number present the patient is then looked up again, even
// over a name already shown.
void frmEditSemen::lblChartNumber_Click()
{
    trap(frmeditsemen::kModule, QStringLiteral("lblChartNumber_Click"), [&] {
        frmeditsemen::normalColours(lblChartNumber);
        m_foreign = false;
        if (!txtChart->text().trimmed().isEmpty()) {
            LoadPatientFromChart(*this);
            enableSaves(true);
        }
    });
}

// Two sources in turn. The A and E lookup runs only where the installation setting names this very
// site. If the name is still empty afterwards, the number is tried in the patient feed. An
// unchanged number keeps its stored letter case.
void frmEditSemen::txtAandE_LostFocus()
{
    trap(frmeditsemen::kModule, QStringLiteral("txtAandE_LostFocus"), [&] {
        const QString site = InstallationSetting(QStringLiteral("AandEPatientLookupSite")).trimmed();
        if (!site.isEmpty() && site.toUpper() == HospName[0].trimmed().toUpper())
            LoadPatientFromAandE(*this);
        if (txtName->text().trimmed().isEmpty())
            LoadDemo(txtAandE->text());
        if (m_demo->boxChanged(txtAandE))
            txtAandE->setText(txtAandE->text().toUpper());
    });
}

// Fills the patient from the feed when the number can be tied to one kind of identifier. One kind
// found is used directly. With several, chart and A and E are compared: if just one of them
// matches it is used, if both match the user chooses, and if neither does nothing is filled in.
void frmEditSemen::LoadDemo(const QString& number)
{
    const FeedKindMatches m = FindFeedKinds(number);
    if (m.rows == 0)
        return;
    std::optional<FeedKind> kind = m.single();
    if (!kind) {
        const auto& chart = m.kind[size_t(FeedKind::Chart)];
        const auto& aande = m.kind[size_t(FeedKind::AandE)];
        if (!chart.matched && !aande.matched)
            return;
        if (chart.matched != aande.matched) {
            kind = chart.matched ? FeedKind::Chart : FeedKind::AandE;
        } else {
            const QString chosen = ChooseDemographics({chart.matched, chart.name, chart.address, chart.dob},
                                                      {aande.matched, aande.name, aande.address, aande.dob});
            // No choice made: the boxes stay as they are.
            if (chosen.isEmpty())
                return;
            kind = chosen == QLatin1String("CHART") ? FeedKind::Chart : FeedKind::AandE;
        }
    }
    const auto p = ReadFeedPatient(*kind, number);
    if (!p)
        return;
    // The feed row is never written: a doubled quote is put right on screen only.
    txtChart->setText(p->Chart);
    txtAandE->setText(p->AandE);
    txtName->setText(initial2upper(undoubled(p->PatName)));
    txtDoB->setText(p->DoB);
    // The age is the one on the run date, not today's, so a sample entered late shows the age that
    // belongs to it.
    txtAge->setText(CalcAge(p->DoB, Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
    txtSex->setText(p->Sex);
    taddress[0]->setText(initial2upper(undoubled(p->Addr0)));
    taddress[1]->setText(initial2upper(p->Addr1));
    cmbWard->setCurrentText(initial2upper(p->Ward));
    cmbClinician->setCurrentText(initial2upper(p->Clinician));
}

// Name and sex are passed together because the name rule can change both. An untouched name is
// skipped, so passing through the box cannot restyle a stored name or alter its sex.
void frmEditSemen::txtName_LostFocus()
{
    trap(frmeditsemen::kModule, QStringLiteral("txtName_LostFocus"), [&] {
        if (!m_demo->boxChanged(txtName))
            return;
        QString name = txtName->text(), sex = txtSex->text();
        NameLostFocus(name, sex);
        txtName->setText(name);
        txtSex->setText(sex);
    });
}

// Text that cannot be read as a date stays as typed and the age is not touched. A readable one is
// rewritten as dd/mm/yyyy and the age worked out for the run date. The style is set each time, so
// a corrected date loses its red.
void frmEditSemen::txtDoB_LostFocus()
{
    trap(frmeditsemen::kModule, QStringLiteral("txtDoB_LostFocus"), [&] {
        if (txtDoB->isReadOnly() || !m_demo->boxChanged(txtDoB))
            return;
        const QString d = Convert62Date(txtDoB->text(), 2, Clock::now());
        if (!IsDate(d))
            return;
        txtDoB->setText(Format(CDate(d), QStringLiteral("dd/mm/yyyy")));
        const QString age = CalcAge(txtDoB->text(), Format(dtRunDate->date(), QStringLiteral("dd/mm/yyyy")));
        txtAge->setText(age);
        // Red: born after the run date.
        txtDoB->setStyleSheet(age.isEmpty() ? QStringLiteral("background-color: red") : QString());
    });
}

void frmEditSemen::txtSex_Click()
{
    txtSex->setText(NextSex(txtSex->text()));
    enableSaves(true);
}

// An emptied ward becomes "GP", the same value a new sample starts with. A stored ward that nobody
// touched is not looked up, so it stays even if it is no longer on the lists.
void frmEditSemen::cmbWard_LostFocus()
{
    trap(frmeditsemen::kModule, QStringLiteral("cmbWard_LostFocus"), [&] {
        if (!m_demo->boxChanged(cmbWard))
            return;
        if (cmbWard->currentText().trimmed().isEmpty())
            cmbWard->setCurrentText(QStringLiteral("GP"));
        else
            cmbWard->setCurrentText(KnownWardOfAnyHospital(cmbWard->currentText()));
    });
}

// The typed text is looked up among the GPs of the hospital in the box, so the hospital should be
// right before the requester is entered.
void frmEditSemen::cmbGP_LostFocus()
{
    trap(frmeditsemen::kModule, QStringLiteral("cmbGP_LostFocus"), [&] {
        if (!m_demo->boxChanged(cmbGP))
            return;
        cmbGP->setCurrentText(QueryKnown(QStringLiteral("GP"), cmbGP->currentText(), cmbHospital->currentText()));
    });
}

void frmEditSemen::cmbClinician_LostFocus()
{
    trap(frmeditsemen::kModule, QStringLiteral("cmbClinician_LostFocus"), [&] {
        resetInactivity();
        if (!m_demo->boxChanged(cmbClinician))
            return;
        cmbClinician->setCurrentText(
            QueryKnown(QStringLiteral("Clin"), cmbClinician->currentText(), cmbHospital->currentText()));
    });
}

// Rebuilds the one-line summary of address, ward, GP and clinician from the boxes. It reads them
// and changes none, so calling it once too often does no harm to the data.
void frmEditSemen::SetWardClinGP()
{
    trap(frmeditsemen::kModule, QStringLiteral("SetWardClinGP"), [&] {
        lblAddWardGP->setText(AddressWardGPLine(taddress[0]->text(), taddress[1]->text(), cmbWard->currentText(),
                                                cmbGP->currentText(), cmbClinician->currentText()));
    });
}

// The left arrow goes back a day without limit. The right arrow goes forward only while the date
// is before today, so on today's date it does nothing.
void frmEditSemen::DateArrow_Click(QDateEdit* d, int index)
{
    const QDate today = Clock::now().date();
    if (index == 0)
        d->setDate(d->date().addDays(-1));
    else if (d->date() < today)
        d->setDate(d->date().addDays(1));
    SetDatesColour(this);
    enableSaves(true);
}

// For the run date, Today means today. For the sample and received dates it means the earlier of
// today and the run date: with a run date two days back they get that date, so the button cannot
// itself put them after the run.
void frmEditSemen::iToday_Click(int index)
{
    const QDate today = Clock::now().date();
    if (index == 0)
        dtRunDate->setDate(today);
    else
        (index == 1 ? dtSampleDate : dtRecDate)->setDate(dtRunDate->date() < today ? dtRunDate->date() : today);
    SetDatesColour(this);
    enableSaves(true);
}

void frmEditSemen::cmdDartViewer_Click()
{
    trap(frmeditsemen::kModule, QStringLiteral("cmdDartViewer_Click"), [&] {
        // Started without a shell, the number on show (without its offset) its one argument.
        if (frmeditsemen::noSampleShown(m_typed))
            return;
        StartProgram(DocumentViewerPath(), {QString::number(SampleNumberValue(m_typed))});
    });
}

// The chosen printer is kept in m_printer, which sampleSave copies into a print request. The
// button is then redrawn to show the choice.
void frmEditSemen::cmdSetPrinter_Click()
{
    trap(frmeditsemen::kModule, QStringLiteral("cmdSetPrinter_Click"), [&] {
        resetInactivity();
        ChooseForcedPrinter(*this);
        ShowForcedPrinter(cmdSetPrinter, m_printer);
    });
}

// The remembered number only moves up here: with 500 stored, closing at 480 leaves 500 and closing
// at 510 stores 510. cmdSave_Click, by contrast, stores the number it saved, higher or lower. A
// forced printer lasts only until the screen is closed.
void frmEditSemen::Form_Unload()
{
    const qint64 typed = SampleNumberValue(txtSampleID->text());
    const qint64 last = GetSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedSemen"), QStringLiteral("1")).toLongLong();
    if (typed > last)
        SaveSetting(QStringLiteral("StartUp"), QStringLiteral("LastUsedSemen"), QString::number(typed));
    m_printer.clear();
}

} // namespace qv

#include "moc_frmEditSemen.cpp"
