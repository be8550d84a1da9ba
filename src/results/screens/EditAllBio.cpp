// The biochemistry tab of the general entry screen.
#include "results/screens/EditAllBio.h"
#include "db/Sql.h"
#include "definitions/AutoComments.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/screens/EditAllHooks.h"
#include "results/basBiochemistry.h"
#include "results/basCoagulation.h"
#include "results/screens/frmComment.h"
#include "results/screens/frmEditAll.h"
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
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qv {

using namespace chemui;

namespace {

namespace editallbio {
// Builds the biochemistry page, shows a sample's results either as a patient's or as a control
// run, and writes back additions, deletions, marks, comments and validation. load() reads details
// before results, because the fasting label chooses the ranges, and then hands the records to
// showControlRun() or showPatientResults(). Two states steer the rest: m_valid, worked out over
// the shown rows, and the lock as read, set when some result is valid, which closes the condition
// boxes, fasting label and comment. Writes to existing rows go with the row as shown. Most
// handlers finish with a reload; phone marks and result comments are updated in place, in both
// grid and record.
const QString kModule = QStringLiteral("frmEditAll");
// The characters a biochemistry result's comment holds.
constexpr int kCommentWidth = 100;
} // namespace editallbio

namespace editallbio::col {
// Must keep the order of the format string in buildPage(); Count is 11 and sizes the grid and each
// row's cells. The Print column holds a tick or cross picture and no text, so it is read with
// cellPicture().
enum { Test, Result, Units, Range, Flag, Alarm, VP, PC, AL, Comment, Print, Count };
}

QString timeOfBox(const QLineEdit* box)
{
    return box->text();
}

} // namespace

// The controls must exist before the handlers are connected and before makeRecords() is given the
// condition boxes, fasting label and add row.
EditAllBio::EditAllBio(frmEditAll& screen) : ChemistryTab(screen, TabBiochemistry, ChemTab::Bio)
{
    buildPage();
    connectHandlers();
    makeRecords(QStringLiteral("Biochemistry"), &conditionBoxes, lRandom, cAdd, tnewvalue);
    // A valid result closes the specimen condition, the fasting label and the comment.
    m_details->lockWith(QStringLiteral("Valid"));
    // The add row's lists, filled once.
    trap(editallbio::kModule, QStringLiteral("FillcSampleType"), [&] {
        // Keeps the selection Qt makes while filling an empty box from running FillcAdd() too
        // early; the call further down fills the test list once the types are complete.
        m_filling = true;
        cISampleType_3->addItems(ListTexts(QStringLiteral("ST"), false));
        m_filling = false;
        if (cISampleType_3->count() > 0) {
            cISampleType_3->setCurrentIndex(0);
            FillcAdd();
        }
    });
    trap(editallbio::kModule, QStringLiteral("FillUnits"), [&] {
        cUnits->addItems(ListTexts(QStringLiteral("UN"), false));
        // Undoes the selection of the first unit that the fill makes, so that no unit seems chosen
        // before a test is.
        cUnits->setCurrentIndex(-1);
        cUnits->setEditText(QString());
    });
}

// Controls made here get their parent when their layouts join the grid layout on m_page. Three
// things placed here belong to the frame: the comment box, the cmdViewBioReps button and the
// second print selection frame.
void EditAllBio::buildPage()
{
    gBio = new FlexGrid;
    gBio->setObjectName(QStringLiteral("gBio"));
    gBio->setCols(editallbio::col::Count);
    gBio->setFixedCols(0);
    gBio->setFormatString(QStringLiteral("<Test          |>Result    |<Units       |<Ref Range       |^H/L |^    |^VP  |^CP  "
                                         "|<AL        |<Comment                 |^P  "));
    gBio->setRows(2);
    gBio->setToolTip(QStringLiteral("Biochemistry Results"));
    // Without tracking, Qt reports mouse moves only while a button is held, and moving over the
    // results would not reset the inactivity timer.
    gBio->setMouseTracking(true);

    cISampleType_3 = combo(QStringLiteral("cISampleType_3"), false);
    cAdd = combo(QStringLiteral("cAdd"), true);
    cAdd->setMinimumWidth(120);
    tnewvalue = new QLineEdit;
    tnewvalue->setObjectName(QStringLiteral("tnewvalue"));
    cUnits = combo(QStringLiteral("cUnits"), true);
    // Closed to typing: the units come from the chosen test in cAdd_Click() or from a deleted
    // result in gBio_Click().
    cUnits->setEnabled(false);
    bAddBio = button(QStringLiteral("bAddBio"), QStringLiteral("Add Result"));
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(new QLabel(QStringLiteral("Sample Type")));
    addRow->addWidget(cISampleType_3);
    addRow->addWidget(new QLabel(QStringLiteral("Test")));
    addRow->addWidget(cAdd);
    addRow->addWidget(new QLabel(QStringLiteral("Value")));
    addRow->addWidget(tnewvalue);
    addRow->addWidget(new QLabel(QStringLiteral("Units")));
    addRow->addWidget(cUnits);
    addRow->addWidget(bAddBio);
    addRow->addStretch();

    Frame2 = new QGroupBox(QStringLiteral("Specimen Condition"));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // The order fixes the index of each box, which other code uses as a number: 0 is oH, 1 is oS
    // and 4 is oG in showControlRun(), and conditionBox_Click() gets the same index for the
    // caption.
    conditionBoxes = makeConditionBoxes(Frame2, {QStringLiteral("oH"), QStringLiteral("oS"), QStringLiteral("oL"),
                                                 QStringLiteral("oO"), QStringLiteral("oG"), QStringLiteral("oJ")});
    lRandom = makeFastingLabel(QStringLiteral("lRandom"));
    lBDate = new QLabel;
    lBDate->setObjectName(QStringLiteral("lBDate"));
    lblAss = new QLabel(QStringLiteral("Associated  Glucose 1"));
    lblAss->setObjectName(QStringLiteral("lblAss"));
    // Shown by showAssociated() and hidden again by the next load().
    lblAss->hide();
    auto* deltaFrame = new QGroupBox(QStringLiteral("Delta Check"));
    ldelta = new QLabel;
    ldelta->setObjectName(QStringLiteral("ldelta"));
    ldelta->setStyleSheet(QStringLiteral("color: blue"));
    ldelta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(deltaFrame))->addWidget(ldelta);
    auto* middle = new QVBoxLayout;
    middle->addWidget(lRandom);
    middle->addWidget(lBDate);
    middle->addWidget(lblAss);
    middle->addStretch();

    grdOutstanding = makeOutstandingGrid(QStringLiteral("grdOutstanding"));
    lblViewSplit = makeSplitLabel(QStringLiteral("lblViewSplit"));
    bremoveduplicates = button(QStringLiteral("bremoveduplicates"), QStringLiteral("Remove Duplicates"));
    bViewBioRepeat = button(QStringLiteral("bViewBioRepeat"), QStringLiteral("View Repeat"));
    bViewBioRepeat->hide();
    cmdOrderPhoresis = button(QStringLiteral("cmdOrderPhoresis"), QStringLiteral("Order Phoresis"));
    cmdPhoresisComments = button(QStringLiteral("cmdPhoresisComments"), QStringLiteral("Phoresis Comments"));
    bReprint = button(QStringLiteral("bReprint"), QStringLiteral("Re-Print"));
    bReprint->setToolTip(QStringLiteral("Re Print already Printed Results"));
    // The side buttons two abreast, so that Save, Validate and the comment
    // box stay in view on a small display.
    auto* right = new QVBoxLayout;
    right->addWidget(grdOutstanding, 1);
    right->addWidget(lblViewSplit);
    auto* sideButtons = new QGridLayout;
    sideButtons->addWidget(bremoveduplicates, 0, 0);
    sideButtons->addWidget(bViewBioRepeat, 0, 1);
    sideButtons->addWidget(cmdOrderPhoresis, 1, 0);
    sideButtons->addWidget(cmdPhoresisComments, 1, 1);
    sideButtons->addWidget(bReprint, 2, 0);
    sideButtons->addWidget(f.cmdViewBioReps, 2, 1);
    right->addLayout(sideButtons);
    right->addWidget(f.fraSelectPrint[1]);

    cmdSaveBio = button(QStringLiteral("cmdSaveBio"), QStringLiteral("Save Details"));
    bValidateBio = button(QStringLiteral("bValidateBio"), QStringLiteral("&Validate"));
    cmdSaveBio->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdSaveBio);
    buttons->addWidget(bValidateBio);
    buttons->addStretch();
    auto* commentRow = new QHBoxLayout;
    auto* commentBox = new QVBoxLayout;
    commentBox->addWidget(new QLabel(QStringLiteral("Biochemistry Comments")));
    f.txtBioComment->setMaximumHeight(70);
    commentBox->addWidget(f.txtBioComment);
    commentRow->addLayout(commentBox, 1);
    commentRow->addLayout(buttons);

    auto* grid = new QGridLayout(m_page);
    grid->addWidget(gBio, 0, 0, 1, 3);
    // The side column spans the three rows beside the grid, add row and condition boxes, leaving
    // the full width of the bottom row to the comment, Save and Validate.
    grid->addLayout(right, 0, 3, 3, 1);
    grid->addLayout(addRow, 1, 0, 1, 3);
    grid->addWidget(Frame2, 2, 0);
    grid->addLayout(middle, 2, 1);
    grid->addWidget(deltaFrame, 2, 2);
    grid->addLayout(commentRow, 3, 0, 1, 4);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

// The direct connections use m_page as context, so they end with the page. Controls that have no
// clicked signal of their own, such as the labels, go through onClick().
void EditAllBio::connectHandlers()
{
    listOnly(cISampleType_3);
    listOnly(cUnits);
    // Refills the test list for a change by the user or by load().
    QObject::connect(cISampleType_3, qOverload<int>(&QComboBox::currentIndexChanged), m_page, [this] {
        if (!m_filling)
            FillcAdd();
    });
    // activated comes only from the user's choice, so a load that selects a type never opens the
    // toxicology screen.
    QObject::connect(cISampleType_3, qOverload<int>(&QComboBox::activated), m_page, [this] { cISampleType_Click(); });
    installAutoComplete(cAdd, false);
    onLostFocus(cAdd, [this] { cAdd_LostFocus(); });
    QObject::connect(cAdd, qOverload<int>(&QComboBox::activated), m_page, [this] { cAdd_Click(); });
    onClick(tnewvalue, [this] { tnewvalue_Click(); });
    QObject::connect(bAddBio, &QPushButton::clicked, m_page, [this] { bAddBio_Click(); });
    QObject::connect(gBio, &FlexGrid::clicked, m_page, [this] { gBio_Click(gBio->mouseRow(), gBio->mouseCol()); });
    QObject::connect(gBio, &FlexGrid::mouseMoved, m_page, [this] { f.resetInactivity(); });
    QObject::connect(grdOutstanding, &FlexGrid::clicked, m_page, [this] { grdOutstanding_Click(); });
    onClick(lblViewSplit, [this] { lblViewSplit_Click(); });
    onClick(lblAss, [this] { lblAss_Click(); });
    QObject::connect(bremoveduplicates, &QPushButton::clicked, m_page, [this] { bremoveduplicates_Click(); });
    QObject::connect(bViewBioRepeat, &QPushButton::clicked, m_page, [this] { bViewBioRepeat_Click(); });
    QObject::connect(bReprint, &QPushButton::clicked, m_page, [this] { f.bReprint_Click(); });
    // The hook is tested before anything else, so the button does nothing where no such screen is
    // installed. openForShownSample() wraps the call so that the screen opens for the sample on
    // display.
    QObject::connect(cmdOrderPhoresis, &QPushButton::clicked, m_page, [this] {
        if (ChemistrySideScreens::orderPhoresis)
            trap(editallbio::kModule, QStringLiteral("cmdOrderPhoresis_Click"),
                 [&] { f.openForShownSample([&] { ChemistrySideScreens::orderPhoresis(f); }); });
    });
    QObject::connect(cmdPhoresisComments, &QPushButton::clicked, m_page, [this] {
        if (ChemistrySideScreens::phoresisComments)
            trap(editallbio::kModule, QStringLiteral("cmdPhoresisComments_Click"),
                 [&] { f.openForShownSample([&] { ChemistrySideScreens::phoresisComments(f); }); });
    });
    onClick(lRandom, [this] { lRandom_Click(); });
    // clicked is not emitted by setChecked(), so ticking a box from code, as a control run does,
    // neither asks questions nor enables Save. The bound 6 is the number of names given to
    // makeConditionBoxes().
    for (int i = 0; i < 6; ++i)
        QObject::connect(conditionBoxes[size_t(i)], &QCheckBox::clicked, m_page, [this, i] { conditionBox_Click(i); });
    // Two of the callbacks depend on m_valid and read it at the moment of the key press, so they
    // follow each load without being hooked again.
    hookCommentBox(
        f.txtBioComment,
        [this](int key) {
            if (key != Qt::Key_F2 && key != Qt::Key_F3)
                return false;
            txtBioComment_KeyDown(key);
            return true;
        },
        [this] { return !m_valid; },
        [this] {
            if (!m_valid)
                setSaveEnabled(true);
        });
    QObject::connect(f.txtBioComment, &QPlainTextEdit::textChanged, m_page, [this] {
        // An edit by the user (a paste from the menu, say); loads come while the box has no focus.
        if (f.txtBioComment->hasFocus() && !f.txtBioComment->isReadOnly() && !m_valid)
            setSaveEnabled(true);
    });
    QObject::connect(cmdSaveBio, &QPushButton::clicked, m_page, [this] { cmdSaveBio_Click(); });
    QObject::connect(bValidateBio, &QPushButton::clicked, m_page, [this] { bValidateBio_Click(); });
}

// ------------------------------------------------------------------ the tab and the frame

void EditAllBio::clear()
{
    // Here the add row is emptied along with the rest of the sample, whereas the blood gas tab
    // keeps its own from sample to sample.
    emptyAddRow();
    frmEditAll::ClearOutstandingGrid(grdOutstanding);
    clearRecords();
    // A condition with default values, so no tick is carried over from the sample before.
    showCondition(conditionBoxes, SpecimenCondition{});
    ldelta->clear();
    lBDate->clear();
    m_valid = false;
    clearDetails();
}

QPlainTextEdit* EditAllBio::commentBox() const
{
    return f.txtBioComment;
}

void EditAllBio::setSaveEnabled(bool on)
{
    cmdSaveBio->setEnabled(on);
}

// The ranges depend on sex, so a loaded tab is read again; an unloaded one picks the change up
// when it loads.
void EditAllBio::sexChanged()
{
    if (f.tabLoaded(tab()))
        reload();
}

// Reads the split view under the same key, "Split", that storeSettings() and lblViewSplit_Click()
// write. A change of the key has to be made in all three.
void EditAllBio::restoreSettings()
{
    setSplit(lblViewSplit, f.splitView(QStringLiteral("Split")));
}

void EditAllBio::storeSettings()
{
    f.setSplitView(QStringLiteral("Split"), splitWord(lblViewSplit));
}

// Once the details are loaded the label decides, including a change not yet saved; before that the
// frame's mark is the best known state. The blood gas tab asks here too, perhaps before this tab
// has been loaded.
bool EditAllBio::fastingSample() const
{
    return detailsLoaded() ? fastingShown() : f.fasting();
}

// Collects the test name and print mark of each row that holds a record. A picture that is neither
// tick nor cross counts as no mark.
QList<PrintSelectionRow> EditAllBio::printSelection() const
{
    QList<PrintSelectionRow> rows;
    for (int r = gBio->fixedRows(); r < gBio->rows(); ++r) {
        if (!recordOfRow(r))
            continue;
        const GridPicture p = gBio->cellPicture(r, editallbio::col::Print);
        rows.append({gBio->textMatrix(r, editallbio::col::Test),
                     p == GridPicture::Tick ? PrintMark::Tick : p == GridPicture::Cross ? PrintMark::Cross : PrintMark::None});
    }
    return rows;
}

// Takes away the chosen entries as well as the text, then reports the row as stored when it is
// already empty.
void EditAllBio::emptyAddRow()
{
    cAdd->setCurrentIndex(-1);
    cAdd->setEditText(QString());
    tnewvalue->clear();
    cUnits->setCurrentIndex(-1);
    cUnits->setEditText(QString());
    addRowStored();
}

// ------------------------------------------------------------------ loading

void EditAllBio::load()
{
    // The order matters: history first, then automatic comments, details, reset of the page, and
    // results last. A blank sample number returns after the history mark was set, leaving the
    // other contents untouched.
    trap(editallbio::kModule, QStringLiteral("LoadBiochemistry"), [&] {
        const DeltaPatient p = patient();
        f.setTabHasHistory(tab(), false);
        if (!p.name.isEmpty() && p.dob.isValid())
            f.setTabHasHistory(tab(), HasHistory(ChemTab::Bio, p));
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        // The automatic comment rules write before the results and comment are read.
        f.autoCommentsAdded(f.txtBioComment, CheckAutoComments(QString::number(sample()), QStringLiteral("Biochemistry")));
        // The condition boxes and the fasting label as stored, under what the
        // user changed and has not saved; the fasting ranges follow the label.
        const bool firstLoad = !detailsLoaded();
        loadDetails();
        // Opens what an earlier, locked sample may have closed. showPatientResults() closes it
        // again if this sample has a valid result.
        Frame2->setEnabled(true);
        setFastingOpen(true);
        f.txtBioComment->setReadOnly(false);
        lblAss->hide();
        // Forgets the linked sample together with its hidden label, so that a click cannot lead to
        // the previous sample's partner.
        m_associated = 0;
        clearRecords();
        lBDate->clear();
        ldelta->clear();
        bViewBioRepeat->hide();
        f.ssTabAll->setTabText(tab(), QStringLiteral("Biochemistry"));
        m_valid = false;

        std::optional<BIEResults> results =
            BIEResults::Load(QStringLiteral("Bio"), QString::number(sample()), QStringLiteral("Results"), 0, 0, 0);
        // The hook works on the results just read. When it answers true they are loaded a second
        // time, so that the grid shows the stored state after the calculation.
        if (results && ChemistrySideScreens::calculated
            && ChemistrySideScreens::calculated(f, QStringLiteral("Bio"), *results))
            results = BIEResults::Load(QStringLiteral("Bio"), QString::number(sample()), QStringLiteral("Results"), 0, 0, 0);
        // Stands in when Load() gives no value, so both display methods get an empty list and
        // still reset the caption and validation state.
        const BIEResults none;
        // A control's chart is judged against that control's limits; no patient ranges, delta
        // check or lock are applied to it.
        if (IsControl(p.chart)) {
            showControlRun(results ? *results : none);
            // The boxes a control's index ticks are what the load shows, not the user's change.
            if (firstLoad)
                m_details->takeState();
            return;
        }
        showPatientResults(results ? *results : none);
    });
}

// Fills the grid for a control run. The range comes from the limits kept under the chart number,
// and the units column shows InterC()'s reading of the result against them instead of units. A
// test without limits leaves both cells blank.
void EditAllBio::showControlRun(const BIEResults& results)
{
    const bool roche = GetOptionSetting(QStringLiteral("BioAn1"), QString()).trimmed().toUpper() == QLatin1String("ROCHE");
    const QHash<QString, ControlLimits> limits = ControlLimitsOf(f.txtChart->text().trimmed());
    for (const BIEResultPtr& r : results) {
        if (roche && IsNumeric(r->Code) && CDbl(r->Code) == 91) {
            const double index = Val(r->Result);
            // The comparisons are strict and go from the highest down: 250 gives box 4, 200 and
            // 100 give box 0, 80 and 50 give box 1, and 30 gives -1, meaning none.
            const int box = index > 200 ? 4 : index > 80 ? 0 : index > 30 ? 1 : -1;
            // Boxes are ticked here and not unticked, so ticks shown by loadDetails() stay.
            if (box >= 0)
                conditionBoxes[size_t(box)]->setChecked(true);
        }
        QStringList cells(editallbio::col::Count);
        cells[editallbio::col::Test] = r->LongName;
        cells[editallbio::col::Result] = ControlResultText(r->Result);
        if (const auto lim = limits.constFind(db::boundKey(r->Code)); lim != limits.constEnd()) {
            // InterC() needs a number. A text result skips it but still gets its range below.
            if (IsNumeric(r->Result))
                cells[editallbio::col::Units] = InterC(float(CDbl(r->Result)), float(lim->low), float(lim->high));
            cells[editallbio::col::Range] = ShortestSingle(lim->low) + QStringLiteral("  -  ") + ShortestSingle(lim->high);
        }
        cells[editallbio::col::PC] = r->Pc;
        cells[editallbio::col::AL] = AnalyserDisplayName(r->Analyser);
        cells[editallbio::col::Comment] = r->Comment;
        const int row = addRecordRow(*r, cells);
        if (!r->Printable)
            gBio->setCellBackColor(row, editallbio::col::Print, colourFromStored(0x0000FF));
    }
    FixG(gBio);
    m_valid = allShownValid();
    setValidateCaption(bValidateBio, m_valid);
    QList<PrintMarkRow> marks;
    // One entry is made for each row below the fixed ones, also where no record is attached,
    // because the answers are matched to rows by position afterwards.
    for (int row = gBio->fixedRows(); row < gBio->rows(); ++row) {
        const BIEResult* r = recordOfRow(row);
        marks.append({gBio->textMatrix(row, editallbio::col::Test), gBio->textMatrix(row, editallbio::col::Result), gBio->textMatrix(row, editallbio::col::VP),
                      r && !r->Printable, QString(), PrintMark::None});
    }
    const QList<PrintMark> initial = InitialPrintMarks(QStringLiteral("Bio"), marks);
    // Answer i belongs to grid row fixedRows() + i: with one fixed row, answer 0 goes to row 1.
    // None leaves the cell without a picture.
    for (int i = 0; i < initial.size(); ++i)
        if (initial[i] != PrintMark::None)
            gBio->setCellPicture(gBio->fixedRows() + i, editallbio::col::Print,
                                 initial[i] == PrintMark::Tick ? GridPicture::Tick : GridPicture::Cross);
}

// Adds the patient's rows first, then works out validity and the lock from them, and sets the
// print marks last from the finished cells. The frame's buttons and status follow when the tab is
// complete.
void EditAllBio::showPatientResults(const BIEResults& results)
{
    const QString sampleText = QString::number(sample());
    // Loaded once and handed to BioView() for each row, not read again per result.
    const FastingRanges fastings = FastingRanges::Load();
    // Taken from the label and not from the store, so that lRandom_Click() can show the other
    // ranges before anything is saved.
    const bool fasting = fastingShown();
    const bool sex = sexKnown();
    bool typeShown = false;
    if (results.Count() > 0)
        f.ssTabAll->setTabText(tab(), QStringLiteral(">>Biochemistry<<"));
    for (const BIEResultPtr& r : results) {
        // The first record that has a sample type decides for the add row; later ones with another
        // type do not change it.
        if (!typeShown && !r->SampleType.isEmpty()) {
            typeShown = true;
            const QString text = r->SampleTypeText;
            const int i = cISampleType_3->findText(text);
            // Selecting another type refills the test list through the signal and so empties the
            // test name. Code that fills the add row therefore does it after a reload.
            if (i >= 0)
                cISampleType_3->setCurrentIndex(i);
        }
        const ResultView v = BioView(*r, sex, fasting, fastings);
        const QString units = r->UnitsText;
        QStringList cells(editallbio::col::Count);
        cells[editallbio::col::Test] = r->ShortName;
        cells[editallbio::col::Result] = v.result;
        cells[editallbio::col::Units] = units.isEmpty() ? r->Units : units;
        cells[editallbio::col::Range] = v.range;
        cells[editallbio::col::Flag] = v.flag;
        cells[editallbio::col::Alarm] = r->Flags;
        // gBio_Click() looks for a "V" in this cell to learn whether the result was shown valid.
        cells[editallbio::col::VP] = StatusMarks(*r);
        cells[editallbio::col::PC] = r->Pc;
        cells[editallbio::col::AL] = AnalyserDisplayName(r->Analyser);
        cells[editallbio::col::Comment] = r->Comment;
        const int row = addRecordRow(*r, cells);
        if (!r->Printable)
            gBio->setCellBackColor(row, editallbio::col::Print, colourFromStored(0x0000FF));
        // Stops at the Comment column, so the Print cell keeps the background set just above for a
        // result that may not be printed.
        paintRow(gBio, row, v.colour, editallbio::col::Test, editallbio::col::Comment);
        if (!r->Comment.trimmed().isEmpty())
            gBio->setCellToolTip(row, editallbio::col::Comment, r->Comment);
        gBio->setCellToolTip(row, editallbio::col::PC, PhoneMarkTip(r->Pc));
    }

    // The run time shown is the last record's (or the sample's latest run, by option).
    if (results.Count() > 0)
        lBDate->setText(Format(GetLatestRunDateTime(QStringLiteral("Bio"), sampleText, results.Item(results.Count())->RunTime),
                               QStringLiteral("dd/MM/yyyy hh:mm:ss")));

    // Needs a chart number. It has a trap of its own, under its own name, inside the one around
    // the load.
    if (!f.txtChart->text().trimmed().isEmpty())
        trap(editallbio::kModule, QStringLiteral("DoDeltaCheckBio"), [&] {
            ldelta->setText(DoDeltaCheckBio(patient()).replace(QLatin1Char('\r'), QLatin1Char('\n')).trimmed());
        });

    FixG(gBio);
    // Asks whether all shown results are valid, while the lock below asks whether at least one is.
    // With one of three valid, the tab still offers validation but its details are closed.
    m_valid = allShownValid();
    setValidateCaption(bValidateBio, m_valid);
    f.lblUrgent->setVisible(!m_valid && f.SampleUrgent);
    // While the sample has a valid result the details are closed; the lock as
    // read goes with every save of them, and typing kept from before it was
    // taken elsewhere is not offered for saving.
    bool locked = std::any_of(m_records.begin(), m_records.end(), [](const BIEResult& r) { return r.Valid != 0; });
    // A second look at the store, made when no row read was valid: a result may have been
    // validated since the records were loaded.
    if (!locked)
        locked = AnyResultValid(ChemTab::Bio, sample());
    // Kept for later: saves and commentLock() pass on this state, so the store can tell whether
    // the lock has changed since the screen was filled.
    setLockAsRead(locked);
    if (locked) {
        Frame2->setEnabled(false);
        setFastingOpen(false);
        f.txtBioComment->setReadOnly(true);
        setSaveEnabled(false);
    }

    loadOutstanding(grdOutstanding);
    bViewBioRepeat->setVisible(HasRepeats(ChemTab::Bio, sample()));

    // The marks are made from the finished cells, so this has to follow the loop that adds the
    // rows. Positions must stay in step with the grid, hence an entry also for a row without a
    // record.
    QList<PrintMarkRow> marks;
    for (int row = gBio->fixedRows(); row < gBio->rows(); ++row) {
        const BIEResult* r = recordOfRow(row);
        marks.append({gBio->textMatrix(row, editallbio::col::Test), gBio->textMatrix(row, editallbio::col::Result), gBio->textMatrix(row, editallbio::col::VP),
                      r && !r->Printable, QString(), PrintMark::None});
    }
    const QList<PrintMark> initial = InitialPrintMarks(QStringLiteral("Bio"), marks);
    for (int i = 0; i < initial.size(); ++i)
        if (initial[i] != PrintMark::None)
            gBio->setCellPicture(gBio->fixedRows() + i, editallbio::col::Print,
                                 initial[i] == PrintMark::Tick ? GridPicture::Tick : GridPicture::Cross);
    f.CheckAuditTrail();
    f.EnableBarCodePrinting();
    f.CheckCorvexStatus();
    // Faxing is offered only when the results shown are valid.
    f.bFAX->setEnabled(m_valid);
}

// ------------------------------------------------------------------ add row

void EditAllBio::FillcAdd()
{
    trap(editallbio::kModule, QStringLiteral("FillcAdd"), [&] {
        // Emptying and refilling would leave the first test selected; the last two calls leave the
        // box blank so that a test has to be chosen.
        cAdd->clear();
        cAdd->addItems(TestList(ChemTab::Bio, cISampleType_3->currentText()));
        cAdd->setCurrentIndex(-1);
        cAdd->setEditText(QString());
    });
}

void EditAllBio::cISampleType_Click()
{
    trap(editallbio::kModule, QStringLiteral("cISampleType_Click"), [&] {
        // Only a type whose list code is "T", in either case, goes on to the toxicology screen and
        // the reload. Other types need no more than the refill of the test list that the index
        // change has already done.
        if (ListCodeFor(QStringLiteral("ST"), cISampleType_3->currentText()).compare(QLatin1String("T"), Qt::CaseInsensitive)
            != 0)
            return;
        // What is typed in the add row stays there, asked about when the sample is left.
        if (ChemistrySideScreens::toxicology)
            ChemistrySideScreens::toxicology(f);
        reload();
    });
}

void EditAllBio::cAdd_Click()
{
    trap(editallbio::kModule, QStringLiteral("cAdd_Click"), [&] {
        cUnits->setEnabled(true);
        cUnits->setEditText(UnitsForTest(ChemTab::Bio, cAdd->currentText()));
        cUnits->setEnabled(false);
        // The hook may offer a value for the chosen test. If it gives none, what stands in the
        // value box is kept.
        if (ChemistrySideScreens::addRowValue) {
            const std::optional<QString> v =
                ChemistrySideScreens::addRowValue(f, CodeForShortName(cAdd->currentText()));
            if (v)
                tnewvalue->setText(*v);
        }
    });
}

// An unknown name is wiped so that it cannot be added. A known one is selected in the list's
// spelling and passed to cAdd_Click(), because setting it from code emits no activated signal. An
// exact name that already has units is left as it is, which protects the stored units of a deleted
// result.
void EditAllBio::cAdd_LostFocus()
{
    trap(editallbio::kModule, QStringLiteral("cAdd_LostFocus"), [&] {
        const QString typed = cAdd->currentText();
        const QString known = QueryCombo(cAdd);
        if (known.isEmpty()) {
            cAdd->setEditText(QString());
            return;
        }
        // A name typed in full is a choice from the list: its units follow.
        if (known != typed || cUnits->currentText().isEmpty()) {
            cAdd->setCurrentIndex(cAdd->findText(known));
            cAdd->setEditText(known);
            cAdd_Click();
        }
    });
}

void EditAllBio::tnewvalue_Click()
{
    trap(editallbio::kModule, QStringLiteral("tnewvalue_Click"), [&] {
        // Clicking the value box steps through set values for tests whose name contains "PREG" in
        // any case, for example "Preg Test"; for other tests the click changes nothing.
        if (cAdd->currentText().toUpper().contains(QLatin1String("PREG")))
            tnewvalue->setText(NextPregnancyValue(tnewvalue->text()));
    });
}

void EditAllBio::bAddBio_Click()
{
    // Checks come first, from the cheap to the ones that ask the user, and nothing is stored until
    // they have passed. The add row is emptied at the very end, so an entry that is turned down
    // can be corrected.
    trap(editallbio::kModule, QStringLiteral("bAddBio_Click"), [&] {
        f.resetInactivity();
        const qint64 n = sample();
        if (n > 0)
            f.txtSampleID->setText(QString::number(n));
        const QString name = cAdd->currentText().trimmed();
        if (name.isEmpty() || n == 0)
            return;
        const QString exists = QStringLiteral("Test already Exists. Please delete before adding!");
        // Compares names on screen without regard to case. A result added elsewhere since the load
        // shows up only when AddTypedResult() answers false.
        for (int row = gBio->fixedRows(); row < gBio->rows(); ++row) {
            if (recordOfRow(row) && gBio->textMatrix(row, editallbio::col::Test).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                iMsg(exists, vbExclamation);
                return;
            }
        }
        const QString badCode = BIOBAD().trimmed();
        const QString code = CodeForShortName(name);
        // The test for an empty setting matters: without it, an empty bad-sample code and a test
        // with no code would compare equal, and an ordinary entry would be handled as a bad
        // sample.
        const bool badSample = !badCode.isEmpty() && code.compare(badCode, Qt::CaseInsensitive) == 0;
        // An empty result would take the request away and be validated and
        // printed blank; only the bad-sample code stands without a value.
        if (tnewvalue->text().trimmed().isEmpty() && !badSample)
            return;
        // Check_Bio() answers with the part that does not fit, which goes into the message; an
        // empty answer means test, units and sample type agree.
        const QString bad = Check_Bio(name, cUnits->currentText(), cISampleType_3->currentText());
        if (!bad.isEmpty()) {
            iMsg(bad + QStringLiteral(" is incorrect!"), vbExclamation);
            return;
        }
        // Yes stops the add so that units can be chosen first; No carries on and stores the result
        // without units.
        if (cUnits->currentText().trimmed().isEmpty()
            && iMsg(QStringLiteral("SELECT Units?"), vbYesNo + vbQuestion) == vbYes)
            return;
        TypedResult t;
        t.tab = ChemTab::Bio;
        t.sample = n;
        t.code = code;
        t.value = tnewvalue->text();
        t.units = cUnits->currentText();
        t.sampleType = ListCodeFor(QStringLiteral("ST"), cISampleType_3->currentText());
        t.runDate = f.dtRunDate->date();
        t.now = Clock::now();
        if (!AddTypedResult(t)) {
            iMsg(exists, vbExclamation);
            // Brings in the row that stood in the way; the return leaves the add row filled.
            reload();
            return;
        }
        if (badSample) {
            // The mark goes onto the result as typed: one changed or
            // validated at another workstation since is refused, not marked.
            const ShownResult typed{t.code, t.value.trimmed(), false};
            if (!storeResultRow(QStringLiteral("bAddBio_Click"),
                                [&] { MarkResultValidPrinted(ChemTab::Bio, n, t.code, UserCode, typed); }))
                return;
            // Optional, and done only after the bad-sample mark was accepted. No leaves the
            // requests outstanding.
            if (iMsg(QStringLiteral("Do you wish all outstanding requests Deleted!"), vbYesNo + vbQuestion) == vbYes)
                writeOrTell(editallbio::kModule, QStringLiteral("bAddBio_Click"),
                            QStringLiteral("Delete all outstanding requests"),
                            [&] { RemoveAllRequests(ChemTab::Bio, n); });
            const QString comment = iBOX(QStringLiteral("Enter Bad Comment")).trimmed();
            // The new words follow the present comment after a space. The outer trim covers the
            // ends: an empty comment plus "clotted" gives "clotted", and an empty answer adds
            // nothing.
            f.txtBioComment->setPlainText(
                QString(f.txtBioComment->toPlainText() + QLatin1Char(' ') + comment).trimmed());
            // Only a successful save clears the changed state; otherwise the comment still counts
            // as an edit to be stored.
            if (f.SaveComments(QStringLiteral("Biochemistry")))
                commentStored();
        }
        reload();
        emptyAddRow();
    });
}

// ------------------------------------------------------------------ grid

void EditAllBio::gBio_Click(int row, int col)
{
    // The column decides what a click does. HbA1c rows, print marks and alarm texts are dealt with
    // first, since they write no result here. What follows has to pass the site check and, for a
    // result shown valid, the password before the phone mark, comment or result may be changed.
    trap(editallbio::kModule, QStringLiteral("gBio_Click"), [&] {
        f.resetInactivity();
        const BIEResult* rec = recordOfRow(row);
        if (!rec || col < 0)
            return;
        const QString test = gBio->textMatrix(row, editallbio::col::Test);
        if (test.trimmed().isEmpty())
            return;
        // Taken before the columns are looked at, so a click anywhere in this row leads to the
        // HbA1c view where that hook is set, and to nothing else.
        if (test.trimmed().compare(QLatin1String("HbA1c"), Qt::CaseInsensitive) == 0) {
            if (ChemistrySideScreens::hba1cView)
                ChemistrySideScreens::hba1cView(f, sample(), rec->Result);
            return;
        }
        if (col == editallbio::col::Print) {
            // A result that may not be printed (its cell shown blue) keeps its mark.
            if (rec->Printable)
                gBio->setCellPicture(row, editallbio::col::Print,
                                     gBio->cellPicture(row, editallbio::col::Print) == GridPicture::Tick ? GridPicture::Cross
                                                                                        : GridPicture::Tick);
            return;
        }
        if (col == editallbio::col::Alarm) {
            const QString code = gBio->textMatrix(row, editallbio::col::Alarm);
            if (!code.isEmpty())
                iMsg(AlarmText(code), vbInformation);
            return;
        }
        const QString code = rec->Code;
        // The row's place in m_records, needed to change the record itself, as recordOfRow() gives
        // a pointer to const.
        const int index = gBio->rowData(row).toInt();
        if (!TestOfThisSite(ChemTab::Bio, code, sample(), QString())) {
            iMsg(QStringLiteral("You are not authorised to change this test"), vbExclamation);
            return;
        }
        // The password opens a result shown valid. One validated at another
        // workstation since it was shown is that workstation's lock: each
        // write below goes only over the row as shown, and is refused so.
        const bool valid = gBio->textMatrix(row, editallbio::col::VP).contains(QLatin1Char('V'));
        if (valid && !passwordAgain(QStringLiteral("Valid Result! Enter Password")))
            return;
        // The row as the user saw it, with validity taken from the cell. The writes below pass it
        // on for comparison with the stored row.
        const ShownResult asRead = asShown(*rec, valid);
        if (col == editallbio::col::PC) {
            const QString mark = NextPhoneMark(gBio->textMatrix(row, editallbio::col::PC), false);
            // The mark cycles from the one shown, and goes only over it.
            ShownResult markRead = asRead;
            markRead.mark = rec->Pc;
            if (!storeResultRow(QStringLiteral("gBio_Click"),
                                [&] { SetPhoneMark(ChemTab::Bio, sample(), code, mark, markRead); }))
                return;
            // There is no reload here, so the cell, its tip and the record are changed together.
            // The next click takes the new mark from the cell and the old one to compare from the
            // record, and they must agree.
            gBio->setTextMatrix(row, editallbio::col::PC, mark);
            gBio->setCellToolTip(row, editallbio::col::PC, PhoneMarkTip(mark));
            m_records[index].Pc = mark;
        } else if (col == editallbio::col::Comment) {
            // A biochemistry comment holds 100 characters: a longer one goes back
            // to its writer to shorten, never stored cut.
            const QString shown = rec->Comment;
            QString comment = resultCommentToEdit(code, gBio->textMatrix(row, editallbio::col::Comment));
            // Repeats until the text fits or the editor is closed without saving. 100 characters
            // are accepted; 101 bring the message, and the editor opens again with the same text
            // so that nothing typed is lost.
            for (;;) {
                frmComment editor;
                editor.Discipline = QStringLiteral("BIO");
                editor.setComment(comment);
                editor.showModal();
                if (!editor.saved())
                    return;
                comment = editor.Comment();
                if (comment.size() <= editallbio::kCommentWidth)
                    break;
                iMsg(QStringLiteral("A comment holds at most %1 characters: this one has %2. Please shorten it.")
                         .arg(editallbio::kCommentWidth)
                         .arg(comment.size()),
                     vbExclamation);
            }
            // Refused: the tab shows the stored rows again.
            if (!storeResultComment(QStringLiteral("gBio_Click"), test, asRead, comment, shown))
                return;
            gBio->setTextMatrix(row, editallbio::col::Comment, comment);
            gBio->setCellToolTip(row, editallbio::col::Comment, comment.trimmed());
            // The record follows the cell, because the next edit takes its comparison text from
            // here.
            m_records[index].Comment = comment;
        } else if (col == editallbio::col::Result) {
            if (iMsg(QStringLiteral("DELETE ") + test + QStringLiteral(" ?"), vbYesNo + vbQuestion) != vbYes)
                return;
            // The deleted result goes into the add row: what is typed there is asked about first.
            const BIEResult deleted = *rec;
            // Asked before the delete, so that a refusal leaves both the stored result and the
            // typed entry untouched.
            if (!addRowMayGo())
                return;
            if (!storeResultRow(QStringLiteral("gBio_Click"), [&] { DeleteResult(ChemTab::Bio, sample(), code, asRead); }))
                return;
            Frame2->setEnabled(true);
            reload();
            // Done after the reload, which may select another sample type and so empty the test
            // name. Setting the text emits no activated signal, so cAdd_Click() does not replace
            // the stored units set below.
            cAdd->setEditText(test.trimmed());
            tnewvalue->setText(deleted.Result);
            // The units as stored (a code such as "UL"), which the add check compares; not the text shown.
            cUnits->setEditText(deleted.Units);
            deletedForAmending();
        }
    });
}

void EditAllBio::grdOutstanding_Click()
{
    f.resetInactivity();
    outstandingClick(grdOutstanding);
}

void EditAllBio::lblAss_Click()
{
    trap(editallbio::kModule, QStringLiteral("lblAss_Click"), [&] {
        // Zero means that no linked sample is on offer.
        if (m_associated <= 0)
            return;
        f.txtSampleID->setText(QString::number(m_associated));
        // Runs the same handler as leaving the sample number box, so the linked sample is opened
        // in the ordinary way.
        f.txtSampleID_LostFocus();
    });
}

// Keeps the number for lblAss_Click() along with the caption. It holds until the next load(),
// which hides the label and sets the number to 0, so it has to be called after a load and not
// before.
void EditAllBio::showAssociated(const AssociatedSample& link)
{
    m_associated = link.sample;
    lblAss->setText(link.caption);
    lblAss->show();
}

void EditAllBio::lblViewSplit_Click()
{
    cycleSplit(lblViewSplit);
    // Stored at once, so the choice does not depend on storeSettings() being called later.
    f.setSplitView(QStringLiteral("Split"), splitWord(lblViewSplit));
}

void EditAllBio::bremoveduplicates_Click()
{
    f.resetInactivity();
    // Fewer than two records cannot hold a duplicate.
    if (m_records.size() < 2)
        return;
    // A row changed or validated at another workstation since the tab was
    // read: nothing is removed, and the tab shows the stored rows.
    SaveOrTell(editallbio::kModule, QStringLiteral("bremoveduplicates_Click"), QStringLiteral("results"), QString::number(sample()),
               [&] { RemoveDuplicates(ChemTab::Bio, sample(), shownRuns()); }, {});
    // Follows whether or not the removal went through, since the stored rows are wanted in both
    // cases.
    trap(editallbio::kModule, QStringLiteral("bremoveduplicates_Click"), [&] { reload(); });
}

void EditAllBio::bViewBioRepeat_Click()
{
    trap(editallbio::kModule, QStringLiteral("bViewBioRepeat_Click"), [&] {
        f.resetInactivity();
        if (ChemistrySideScreens::viewRepeats)
            ChemistrySideScreens::viewRepeats(f, QStringLiteral("Bio"));
        // The rows are read again once the hook returns, so the tab shows the stored results as
        // they stand then.
        reload();
    });
}

// ------------------------------------------------------------------ condition, fasting, comment

void EditAllBio::lRandom_Click()
{
    trap(editallbio::kModule, QStringLiteral("lRandom_Click"), [&] {
        // The label is closed while the sample has a valid result, and the click is then ignored.
        if (!fastingOpen())
            return;
        showFasting(!fastingShown());
        // The fasting state chooses the ranges, so the rows have to be worked out again. load()
        // keeps the unsaved change of the label, so the new ranges show before anything is stored.
        reload();
        setSaveEnabled(true);
    });
}

void EditAllBio::conditionBox_Click(int index)
{
    trap(editallbio::kModule, QStringLiteral("oH_MouseUp"), [&] {
        QCheckBox* box = conditionBoxes[size_t(index)];
        // Qt has already changed the box when clicked arrives, so an unticked box here means that
        // the user has just removed the tick. Any answer but Yes puts it back, and Save is not
        // enabled.
        if (!box->isChecked()
            && iMsg(QStringLiteral("Are you sure you want to unmask this sample?"), vbYesNo + vbQuestion) != vbYes) {
            box->setChecked(true);
            return;
        }
        setSaveEnabled(true);
        const QString caption = SpecimenConditionCaption(index);
        const QString comment = f.txtBioComment->toPlainText();
        // The caption is added once: a comment that already contains it stays as it is. Removing
        // the tick does not take the words out again.
        if (box->isChecked() && !comment.contains(caption))
            f.txtBioComment->setPlainText(QString(comment.trimmed() + QLatin1Char(' ') + caption).trimmed());
    });
}

void EditAllBio::txtBioComment_KeyDown(int key)
{
    trap(editallbio::kModule, QStringLiteral("txtBioComment_KeyDown"), [&] {
        // Typing aids are closed with the comment itself, either when the whole tab is valid or
        // when a single valid result has made the box read-only.
        if (m_valid || f.txtBioComment->isReadOnly())
            return;
        QPlainTextEdit* box = f.txtBioComment;
        if (key == Qt::Key_F2) {
            const auto e = ExpandBioComment(box->toPlainText(), box->textCursor().position(),
                                            [](const QString& code) { return ListText(QStringLiteral("BI"), code); });
            // Nothing to expand at the caret: the text and the Save button stay as they are.
            if (!e)
                return;
            box->setPlainText(e->text);
            // Needed because setPlainText() moves the caret to the start of the box.
            placeCaret(box, e->caret);
            setSaveEnabled(true);
        } else if (key == Qt::Key_F3) {
            frmMessages picker;
            for (const QString& t : ListTexts(QStringLiteral("BI"), false))
                picker.lstComm->addItem(t.trimmed());
            picker.f = &f;
            // The picker is given the comment box to work on, so no text is handed back here.
            picker.T = box;
            picker.showModal();
            setSaveEnabled(true);
        }
    });
}

// ------------------------------------------------------------------ save and validation

void EditAllBio::SaveBiochemistry(bool validate, bool withdraw, bool withComments)
{
    // Gathers the whole tab into one ChemistrySave. validate asks for the results to be validated,
    // withdraw for validation to be taken back; callers here never set both. Sample number 0
    // returns without storing.
    const qint64 n = sample();
    if (n == 0)
        return;
    f.txtSampleID->setText(QString::number(n));
    ChemistrySave s;
    s.tab = ChemTab::Bio;
    s.sample = n;
    s.category = category();
    s.validate = validate;
    s.shown = shownResults();
    // The lock state from the time of loading goes along, so a result validated in between can be
    // noticed by the store.
    s.lockedAsRead = lockAsRead();
    s.withdraw = withdraw;
    s.condition = conditionOf(conditionBoxes);
    s.fasting = fastingSample();
    s.routine = f.cRooH[0]->isChecked();
    s.runDate = f.dtRunDate->date();
    s.sampleDate = f.dtSampleDate->date();
    // An empty or incomplete time gives an invalid QTime, not 00:00.
    s.sampleTime = QTime::fromString(timeOfBox(f.tSampleTime), QStringLiteral("HH:mm"));
    // Only what the user changed, over what the tab read.
    s.conditionEdit = conditionEdit();
    s.sampleRow = sampleRowEdit();
    if (withComments) {
        // Each changed comment box over the comment as read.
        s.commentEdits = f.commentEdits();
        s.commentLocks = otherCommentLocks();
        s.userName = UserName;
        // Set only when comments are stored by a save that also validates.
        s.recordRecent = validate;
    }
    bool written = false;
    // The answer is carried out of the lambda in written, which stays false unless the store
    // reports a write.
    namingResults([&] { written = SaveChemistryTab(s, UserCode); });
    // The comments are stored whether or not the sample's row needed a write.
    f.commentsStored(s.commentEdits);
    // Null tells detailsSaved() that no sample row was written. Otherwise it gets the address of
    // the row inside s, which is gone when this method returns.
    detailsSaved(written && s.sampleRow ? &*s.sampleRow : nullptr, withComments);
    // The demographics save writes the same fasting state.
    f.setFasting(s.fasting);
}

bool EditAllBio::cmdSaveBio_Click()
{
    // A tab that reads "VALID" is validated again by its save; typing from
    // before a result was validated is not, and its save is refused. The
    // comments go with the save, in its transaction, after its lock was
    // checked.
    const bool again = m_valid && !(lockedAsRead() && detailsChanged());
    // With the tab valid, locked as read and edits pending, again is false and the save does not
    // ask for validation. With no edits, or without the lock as read, a valid tab is saved as
    // validated.
    return saveButton(QStringLiteral("cmdSaveBio_Click"), [&] { SaveBiochemistry(again, false, true); });
}

std::optional<CommentLock> EditAllBio::commentLock() const
{
    // Before a load has recorded the lock there is nothing to compare with, so no lock is given.
    if (!lockAsRead())
        return std::nullopt;
    return CommentLock{QStringLiteral("Biochemistry"), lockedAsRead()};
}

void EditAllBio::bValidateBio_Click()
{
    // One button for both directions: a tab not yet valid is validated, a valid one is opened
    // again after a password. In either case a refused save returns before the sample is loaded
    // anew.
    trap(editallbio::kModule, QStringLiteral("bValidateBio_Click"), [&] {
        f.resetInactivity();
        const qint64 n = sample();
        if (n == 0)
            return;
        f.txtSampleID->setText(QString::number(n));
        qint64 next = n;
        if (!m_valid) {
            // The patient details are validated once the results are: a
            // validation refused (another workstation's taken meanwhile)
            // writes nothing at all.
            const bool demographicsToo = !f.demographicsValidated();
            // Any answer but Yes cancels the validation of the results as well, before a write has
            // been made.
            if (demographicsToo
                && iMsg(QStringLiteral("Do you wish to validate demographics ?"), vbYesNo + vbQuestion) != vbYes)
                return;
            if (!saveOrTell(QStringLiteral("bValidateBio_Click"), [&] { SaveBiochemistry(true, false, true); }, true))
                return;
            if (demographicsToo)
                f.ValidateDemographics(true);
            f.tellSaved(tab(), n, true);
            FillMRU(f.cMRU);
            Frame2->setEnabled(false);
            setFastingOpen(false);
            f.txtBioComment->setReadOnly(true);
            // With this option validation moves on to the following number: after sample 1200,
            // sample 1201 is loaded. Withdrawing validation stays on the same sample.
            if (BioValFore())
                next = n + 1;
        } else if (passwordAgain(QStringLiteral("Unvalidate ! Enter Password"))) {
            // The arguments are validate off, withdraw on, and comments included.
            if (!saveOrTell(QStringLiteral("bValidateBio_Click"), [&] { SaveBiochemistry(false, true, true); }, true))
                return;
        }
        // Also reached when the password was not given; the sample is then simply read again.
        reloadSample(next);
    });
}

// ------------------------------------------------------------------ print requests

void EditAllBio::setPrintMarks(PrintMark mark)
{
    // Sets one mark on each row that holds a record; rows without one are passed over, as
    // printSelection() does.
    for (int row = gBio->fixedRows(); row < gBio->rows(); ++row)
        if (recordOfRow(row))
            gBio->setCellPicture(row, editallbio::col::Print, mark == PrintMark::Tick    ? GridPicture::Tick
                                                  : mark == PrintMark::Cross ? GridPicture::Cross
                                                                             : GridPicture::None);
}

// Stores pending edits with validation, then validates the shown results in a separate call, which
// runs even if there was nothing to save. Comments are left out of this save. False means there is
// no sample number to print for.
bool EditAllBio::saveForPrint(bool)
{
    const qint64 n = sample();
    if (n == 0)
        return false;
    if (detailsChanged())
        SaveBiochemistry(true, false);
    namingResults([&] { ValidateTestsAsShown(QStringLiteral("Bio"), n, shownResults(), UserCode); });
    return true;
}

// Pending edits are stored with validation, as for printing, but without edits nothing is written,
// because there is no separate validation step here.
bool EditAllBio::saveForFax()
{
    if (sample() == 0)
        return false;
    if (detailsChanged())
        SaveBiochemistry(true, false);
    return true;
}

} // namespace qv
