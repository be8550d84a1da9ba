/*
 * Searches microbiology results by site, period, result type and ward, and lays the findings out
 * as lists and counts. Start reads the period once into startTabs; the fills take their parts from
 * it, and a fill run outside a Start reads for itself. Order matters: FillG lays the isolate rows
 * in g3, FillGFaeces appends to them, and SortG3 then spreads the antibiotics over columns and
 * hides the rows it has merged. SortG5 and Command_Click copy the rows still shown into g5, where
 * OrganismAndSiteFilter hides rows by the names selected. The fills share the progress helpers,
 * which draw seldom to keep long fills quick.
 */
#include "microreports/screens/frmMicroSurveillanceSearches.h"
#include "db/Sql.h"
#include "microreports/screens/frmMicroSurveillanceComments.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include "frame/widgets/modExportExcel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QHash>
#include <utility>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <vector>


namespace qv {

namespace frmmicrosurveillancesearches {

const QString kModule = QStringLiteral("frmMicroSurveillanceSearches");

// The position in this list is the index optBetween_Click hands to BetweenDates, so a caption
// moved here would give the dates of another period.
const char* const Periods[7] = {"Last Week",         "Last 30 Days", "Last Full Month", "Last Quarter",
                                "Last Full Quarter", "Year To Date", "Today"};

FlexGrid* grid(const QString& name)
{
    auto* grid = named(new FlexGrid, name);
    grid->setSelectionMode(GridSelection::ByRow);
    return grid;
}

// Hands the bar back through `bar`, and the label through `label` when that is not null; with a
// null `label` the name for it is not used. The frame starts hidden, and stepProgress shows it
// once a fill has run long enough.
QFrame* progressFrame(const QString& frame, QProgressBar*& bar, const QString& barName, QLabel** label,
                      const QString& labelName)
{
    auto* f = named(new QFrame, frame);
    // Drawn whole over the grid, which then need not be drawn again beneath it.
    f->setAutoFillBackground(true);
    auto* l = new QHBoxLayout(f);
    if (label) {
        *label = named(new QLabel(QStringLiteral("Fetching Results.........")), labelName);
        l->addWidget(*label);
    }
    bar = named(new QProgressBar, barName);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    l->addWidget(bar, 1);
    f->hide();
    return f;
}

QWidget* page(FlexGrid* grid, QFrame* progress = nullptr)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(grid, 1);
    if (progress)
        l->addWidget(progress);
    return w;
}

// The background SortG7 gives to counts other than zero.
const QColor Yellow(255, 255, 0);
// The mark of a sample with comments on the isolate line list.
const QColor DarkRed(128, 0, 0);
// The rows a progress bar has counted (its value moves by whole percents).
constexpr int CommentMarkColumn = 9;

// The texts of a grid's heading row.
QStringList headings(const FlexGrid* grid)
{
    QStringList out;
    for (int c = 0; c < grid->cols(); ++c)
        out << grid->textMatrix(0, c);
    return out;
}

// The copy of the results list emptied to `rows` rows for a new copy: its
// heading row keeps its height, its data rows are new.
void emptyCopy(FlexGrid* copy, int rows)
{
    copy->clear();
    copy->setRows(1);
    copy->setRows(rows);
}

// A row of height 0 is a hidden one, and the heading in row 0 is left out. A grid of five rows
// whose rows 2 and 3 have height 0 gives 2: rows 1 and 4.
int shownDataRows(const FlexGrid* grid)
{
    int n = 0;
    for (int r = 1; r < grid->rows(); ++r)
        n += grid->rowHeight(r) > 0 ? 1 : 0;
    return n;
}

// The most texts whose widths are kept from one Start to the next: a year
// measures a few thousand.
constexpr qsizetype MostWidthsKept = 20000;

// A bound on a text's width in pixels, met without shaping it: the sum of its
// letters' own widths (kerning and ligatures only bring Latin letters closer),
// any letter past Latin-1 counted as the font's widest. A text whose bound is
// under a column's width need not be measured.
class WidthBound {
public:
    // The letters' widths are taken once for the font: `advance` holds them,
    // measured when empty.
    WidthBound(const QFontMetrics& fm, std::vector<int>& advance) : m_advance(advance)
    {
        // 256 entries for the Latin-1 letters and one more for the widest letter. The size is the
        // only sign that the widths are there, so whoever changes the font must empty the vector
        // first, as FillG does.
        if (advance.size() != 257) {
            advance.resize(257);
            for (int c = 0; c < 256; ++c)
                advance[size_t(c)] = qMax(fm.horizontalAdvance(QChar(c)), 0);
            advance[256] = qMax(fm.maxWidth(), 0);
        }
    }
    // Letters from code 256 up all land on the last entry. The sum is 64 bits wide, so a very long
    // text cannot overflow it.
    qint64 operator()(const QString& text) const
    {
        qint64 w = 0;
        for (const QChar ch : text)
            w += m_advance[qMin<size_t>(ch.unicode(), 256)];
        return w;
    }

private:
    // A reference, so the vector must outlive this object and must not be emptied while it is in
    // use.
    const std::vector<int>& m_advance; // the widest letter's width last
};

} // namespace frmmicrosurveillancesearches

// Makes the controls, then the connections, and last loads the dates, headings and sites. The
// loading needs the grids and lists to exist already, and it stands in a trap of its own. The
// positions given to buttons and tabs here are used as numbers by the handlers further down.
frmMicroSurveillanceSearches::frmMicroSurveillanceSearches(QWidget* parent) : Screen(parent)
{
    using namespace frmmicrosurveillancesearches;
    setWindowTitle(QStringLiteral("Micro Surveillance Searches"));

    tabHospitals = named(new QTabBar, QStringLiteral("tabHospitals"));
    // A tab for each configured site only: a one-site laboratory sees one.
    for (int k = 0; k < 3; ++k) {
        tabHospitals->addTab(HospName[size_t(k)]);
        tabHospitals->setTabVisible(k, !HospName[size_t(k)].trimmed().isEmpty());
    }

    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    for (int i = 0; i < 7; ++i) {
        optBetween[i] = named(new QRadioButton(QLatin1String(Periods[i])), QStringLiteral("optBetween_%1").arg(i));
        bl->addWidget(optBetween[i], i / 2, i % 2);
        // `clicked` comes from the user's press and not from setChecked, so checking a button in
        // code would leave the dates alone.
        connect(optBetween[i], &QRadioButton::clicked, this, [this, i] { optBetween_Click(i); });
    }
    dtFrom = DatePickerBox(QStringLiteral("dtFrom"));
    dtTo = DatePickerBox(QStringLiteral("dtTo"));
    cmdRecalc = named(new QPushButton(QStringLiteral("Start")), QStringLiteral("cmdRecalc"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtFrom);
    dates->addWidget(dtTo);
    dates->addWidget(cmdRecalc);
    bl->addLayout(dates, 4, 0, 1, 2);

    auto* type = new QGroupBox(QStringLiteral("Result Type"));
    auto* tl = new QGridLayout(type);
    const char* const types[3] = {"All", "Positive", "Negative"};
    // The index is also the value query() casts to SurveillanceResult, so the captions must stay
    // in the order of that enum.
    for (int i = 0; i < 3; ++i) {
        optType[i] = named(new QRadioButton(QLatin1String(types[i])), QStringLiteral("optType_%1").arg(i));
        tl->addWidget(optType[i], 0, i);
    }
    // One type is checked from the start, so that query() finds a choice before the user has made
    // one.
    optType[0]->setChecked(true);
    txtResultTotal = named(new QLineEdit, QStringLiteral("txtResultTotal"));
    txtResultTotal->setReadOnly(true);
    WideEnoughFor(txtResultTotal, QStringLiteral("0000000"));
    tl->addWidget(new QLabel(QStringLiteral("Result Total")), 1, 0, 1, 2);
    tl->addWidget(txtResultTotal, 1, 2);

    auto* gpc = new QGroupBox(QStringLiteral("Gp/Clinician"));
    auto* gl = new QGridLayout(gpc);
    const char* const kinds[3] = {"GP", "Clinician", "Ward"};
    // The index becomes a SurveillanceCopy in query(), and index 2 is the ward choice that
    // optGPClinician_Click and cmdRecalc_Click test for.
    for (int i = 0; i < 3; ++i) {
        optGPClinician[i] =
            named(new QRadioButton(QLatin1String(kinds[i])), QStringLiteral("optGPClinician_%1").arg(i));
        gl->addWidget(optGPClinician[i], 0, i);
        connect(optGPClinician[i], &QRadioButton::clicked, this, [this, i] { optGPClinician_Click(i); });
    }
    cmbWard = named(new QComboBox, QStringLiteral("cmbWard"));
    cmbGP = named(new QComboBox, QStringLiteral("cmbGP"));
    cmbClinician = named(new QComboBox, QStringLiteral("cmbClinician"));
    cmbGP->hide();
    cmbClinician->hide();
    gl->addWidget(cmbWard, 1, 0, 1, 3);
    gl->addWidget(cmbGP, 2, 0, 1, 3);
    gl->addWidget(cmbClinician, 3, 0, 1, 3);
    SSCheckFlu = named(new QCheckBox(QStringLiteral("Flu/Covid")), QStringLiteral("SSCheckFlu"));

    auto* sites = new QGroupBox(QStringLiteral("Sites"));
    lstSites = named(new QListWidget, QStringLiteral("lstSites"));
    lstSites->setSelectionMode(QAbstractItemView::MultiSelection);
    // Without mouse tracking, itemEntered would come only while a button is held down, and the
    // tooltips set below would not follow the pointer.
    lstSites->setMouseTracking(true);
    (new QVBoxLayout(sites))->addWidget(lstSites);
    auto* organisms = new QGroupBox(QStringLiteral("Organisms"));
    lstOrganismGroup = named(new QListWidget, QStringLiteral("lstOrganismGroup"));
    lstOrganismGroup->setSelectionMode(QAbstractItemView::MultiSelection);
    lstOrganismGroup->setMouseTracking(true);
    cmdFilterOrganisms = named(new QPushButton(QStringLiteral("Filter Organisms")), QStringLiteral("cmdFilterOrganisms"));
    cmdFilterOrganisms->setEnabled(false);
    auto* ol = new QVBoxLayout(organisms);
    ol->addWidget(lstOrganismGroup);
    ol->addWidget(cmdFilterOrganisms);
    for (QListWidget* list : {lstSites, lstOrganismGroup})
        connect(list, &QListWidget::itemEntered, list, [list](QListWidgetItem* item) { list->setToolTip(item->text()); });

    g = grid(QStringLiteral("g"));
    g2 = grid(QStringLiteral("g2"));
    g3 = grid(QStringLiteral("g3"));
    g4 = grid(QStringLiteral("g4"));
    g5 = grid(QStringLiteral("g5"));
    G6 = grid(QStringLiteral("G6"));
    G7 = grid(QStringLiteral("G7"));
    GeneralG = grid(QStringLiteral("GeneralG"));
    GPClinician = grid(QStringLiteral("GPClinician"));
    fraCSProgressBar = progressFrame(QStringLiteral("fraCSProgressBar"), CSProgressBar, QStringLiteral("CSProgressBar"),
                                     &lblCSProgressBar, QStringLiteral("lblCSProgressBar"));
    fraMainProgressBar =
        progressFrame(QStringLiteral("fraMainProgressBar"), MainProgressBar, QStringLiteral("MainProgressBar"),
                      &lblMainProgressBar, QStringLiteral("lblMainProgressBar"));
    fraProgress = progressFrame(QStringLiteral("fraProgress"), prgFetchingResults, QStringLiteral("prgFetchingResults"),
                                nullptr, {});
    tabResults = named(new QTabWidget, QStringLiteral("tabResults"));
    // The order of the tabs is fixed by their users: Form_Load hides tabs by number,
    // cmdRecalc_Click turns to tab 1, and cmdExcel_Click picks its grid by the current number. A
    // new tab belongs at the end, or those numbers must change with it.
    tabResults->addTab(page(g, fraProgress), QStringLiteral("Generaltemp"));
    // The doubled ampersand shows as a single one; a lone one would be taken as the mark of a
    // shortcut key.
    tabResults->addTab(page(g2, fraCSProgressBar), QStringLiteral("C && S Counts"));
    tabResults->addTab(page(g3), QStringLiteral("Tab2"));
    tabResults->addTab(page(g4), QStringLiteral("Other Counts temp"));
    tabResults->addTab(page(g5, fraMainProgressBar), QStringLiteral("Gen"));
    tabResults->addTab(page(G6), QStringLiteral("Demographics"));
    tabResults->addTab(page(G7), QStringLiteral("Other Counts"));
    tabResults->addTab(page(GeneralG), QStringLiteral("General"));
    tabResults->addTab(page(GPClinician), QStringLiteral("GP/Clinician"));

    cmdExcel = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdExcel"));
    cmdExit = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdExit"));
    // An auto-default button in a dialog can be pressed by the Enter key, so Enter in another
    // field might otherwise start a search or an export.
    for (QPushButton* b : {cmdRecalc, cmdExcel, cmdExit, cmdFilterOrganisms})
        b->setAutoDefault(false);
    setCancelButton(cmdExit);
    txtExporting = named(new QLabel(QStringLiteral("\nExporting.....\nPlease Wait\n")), QStringLiteral("txtExporting"));
    txtExporting->setAlignment(Qt::AlignCenter);
    txtExporting->hide();
    for (int k = 0; k < 2; ++k) {
        Command[k] = named(new QPushButton, QStringLiteral("Command_%1").arg(k));
        Command[k]->hide();
    }

    auto* left = new QVBoxLayout;
    left->addWidget(between);
    left->addWidget(type);
    left->addWidget(gpc);
    left->addWidget(SSCheckFlu);
    left->addWidget(sites, 3);
    left->addWidget(organisms, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(txtExporting);
    buttons->addStretch();
    buttons->addWidget(Command[0]);
    buttons->addWidget(Command[1]);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdExit);
    auto* right = new QVBoxLayout;
    right->addWidget(tabResults, 1);
    right->addLayout(buttons);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabHospitals);
    outer->addLayout(body, 1);
    resize(1240, 740);

    connect(cmdRecalc, &QPushButton::clicked, this, [this] { cmdRecalc_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
    connect(g2, &FlexGrid::mouseDown, this, [this] { g2_MouseDown(g2->mouseRow(), g2->mouseCol()); });
    connect(g, &FlexGrid::doubleClicked, this, [this] { g_DblClick(g->mouseRow(), g->mouseCol()); });
    connect(g5, &FlexGrid::doubleClicked, this, [this] { g5_DblClick(g5->mouseRow(), g5->mouseCol()); });
    connect(g5, &FlexGrid::mouseMoved, this, [this] { g5_MouseMove(g5->mouseRow(), g5->mouseCol()); });
    for (QPushButton* b : Command)
        connect(b, &QPushButton::clicked, this, [this] { Command_Click(); });
    // An item view receives its mouse events on its viewport, so a filter on the list itself would
    // not see the button released.
    lstOrganismGroup->viewport()->installEventFilter(this);

    // Loading.
    trap(kModule, QStringLiteral("Form_Load"), [&] {
        // Leaves tabs 1, 6, 7 and 8 to the user: the C & S counts, Other Counts, General and
        // GP/Clinician. The hidden tabs still hold grids that are worked on, such as g3 on tab 2.
        for (int k : {0, 2, 3, 4, 5})
            tabResults->setTabVisible(k, false);
        // Each band begins at the day count where the one before it ends: 1460 closes the first
        // and opens the second. The two lists must be changed together to keep them free of gaps.
        AgeBandFromDays = {0, 1460, 5110, 16060, 21900};
        AgeBandToDays = {1460, 5110, 16060, 21900, 43830};
        const QDate today = Clock::now().date();
        dtFrom->setDate(today);
        dtTo->setDate(today);
        InitGrid();
        InitGrid2();
        InitGrid4();
        InitGrid7();
        InitGPClinician();
        const QStringList list = microreports::SurveillanceSites();
        if (!list.isEmpty()) {
            lstSites->clear();
            lstSites->addItems(list);
        }
        // Stays hidden until FillG has laid its rows and set its widths.
        g->hide();
        g5->setRowHeight(0, 2 * g5->rowHeight(0));
    });
}

// Reads the controls as they stand at the moment of the call, and keeps nothing. Each fill asks
// for its own copy and stops when `sites` is empty, which is how a search without a site ends with
// empty lists.
microreports::SurveillanceQuery frmMicroSurveillanceSearches::query() const
{
    microreports::SurveillanceQuery q;
    for (int k = 0; k < lstSites->count(); ++k)
        if (lstSites->item(k)->isSelected())
            q.sites << lstSites->item(k)->text();
    q.from = dtFrom->date();
    q.to = dtTo->date();
    for (int k = 0; k < 3; ++k)
        if (optType[k]->isChecked())
            q.result = microreports::SurveillanceResult(k);
    q.fluCovid = SSCheckFlu->isChecked();
    // With none of the three buttons checked, `copy` keeps the value the query was made with.
    for (int k = 0; k < 3; ++k)
        if (optGPClinician[k]->isChecked())
            q.copy = microreports::SurveillanceCopy(k);
    // Taken whichever button is checked; `copy` tells the search what kind of copy is wanted.
    q.ward = cmbWard->currentText();
    return q;
}

void frmMicroSurveillanceSearches::optBetween_Click(int index)
{
    QString to;
    // The start date is returned and the end date comes back through `to`, both as text that is
    // read into dates below. The pattern there must be the one BetweenDates writes; in Qt's
    // patterns a capital MM is the month.
    const QString from = BetweenDates(index, to, Clock::now().date());
    dtFrom->setDate(QDate::fromString(from, QStringLiteral("dd/MM/yyyy")));
    dtTo->setDate(QDate::fromString(to, QStringLiteral("dd/MM/yyyy")));
}

void frmMicroSurveillanceSearches::optGPClinician_Click(int index)
{
    // Only the ward choice fills lists. A click on GP or Clinician changes nothing but the button,
    // which query() reads later.
    if (index != 2)
        return;
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("optGPClinician_Click"),
         [&] { FillGPsClinWard(this, HospName[0]); });
}

// The short forms of startProgress and stepProgress work on the bar of the C & S tab, which Start
// turns to before its fills begin.
void frmMicroSurveillanceSearches::startProgress(int maximum)
{
    startProgress(fraCSProgressBar, CSProgressBar, maximum);
}

void frmMicroSurveillanceSearches::stepProgress()
{
    stepProgress(CSProgressBar, lblCSProgressBar);
}

// Must come before the steps of a fill. It sets the bar, its count and the clock back to the
// start, and notes which frame belongs to the bar so that stepProgress can show it.
void frmMicroSurveillanceSearches::startProgress(QFrame* frame, QProgressBar* bar, int maximum)
{
    // The frame is shown by the fill's first step 100 ms after its start
    // (stepProgress): a shorter fill shows and draws no bar no one could read.
    bar->setRange(0, qMax(maximum, 1));
    bar->setValue(0);
    stepsDone[bar] = {};
    // Drops the kept pointer into stepsDone, so that the next step looks its bar up again, in case
    // adding an entry has moved the others.
    lastStepped = {};
    progressFrames.insert(bar, frame);
    // From here the 100 ms are counted before a bar may be shown.
    progressShown.start();
}

// Counts one row done and draws only when that is worth it. The count is kept in stepsDone rather
// than read from the bar, because the bar is not given each value and would fall behind.
void frmMicroSurveillanceSearches::stepProgress(QProgressBar* bar, QLabel* label)
{
    // A bar is drawn at once, over the grid beneath it, whenever its value
    // changes, so it and its label move by whole percents, at most ten times a
    // second from 100 ms after its start, and at its last step once shown. A
    // fill shorter than that is not kept waiting for a bar no one could read:
    // its bar, not shown, takes no value but its last (a bar takes some
    // thousands of instructions a value even unseen, and a year's fills step
    // tens of thousands of rows).
    const int maximum = qMax(bar->maximum(), 1);
    // A fill steps one bar row after row: its count is found once.
    if (bar != lastStepped.first)
        lastStepped = {bar, &stepsDone[bar]};
    Steps& steps = *lastStepped.second;
    // A bar set back to 0 elsewhere starts counting again.
    if (bar->value() != steps.given && bar->value() <= bar->minimum())
        steps = {};
    // Whole percents before and after this step, by integer division. With a maximum of 250, the
    // second row goes from 0 to 0 and returns below, while the third gives 300 / 250 = 1 and goes
    // on.
    const int before = steps.done * 100 / maximum;
    // Held at the maximum, so extra steps do no harm: FillGFaeces goes on stepping after FillG has
    // used up the count it started with.
    const int done = qMin(steps.done + 1, maximum);
    steps.done = done;
    const int percent = done * 100 / maximum;
    if (percent == before && done != 1)
        return;
    QFrame* frame = progressFrames.value(bar);
    const bool shown = frame && !frame->isHidden();
    // Reached when the percent has moved but the last drawing is under 100 ms old. The last step
    // of a shown bar is let through, so that the user sees it full.
    if (!progressShown.hasExpired(100) && !(done == maximum && shown)) {
        if (!shown && done != maximum)
            return;
        // With updates off the bar takes its value without drawing at once.
        bar->setUpdatesEnabled(false);
        bar->setValue(done);
        // Remembers the value this method gave the bar. A bar found at its minimum with another
        // value remembered was set back by someone else, as FillG3 does with MainProgressBar, and
        // its count begins again.
        steps.given = done;
        bar->setUpdatesEnabled(true);
        return;
    }
    // Starts the next 100 ms, which spaces the drawings.
    progressShown.start();
    if (frame && !shown)
        frame->show();
    bar->setValue(done);
    steps.given = done;
    if (label)
        label->setText(QStringLiteral("Fetching results ... (%1 %)").arg(percent));
}

void frmMicroSurveillanceSearches::cmdRecalc_Click()
{
    // Start is given back whatever a fill does.
    cmdRecalc->setEnabled(false);
    // Set by getDemographics once the counts are laid. Cleared here so that counts from an earlier
    // Start are not taken for those of this one.
    countsCurrent = false;
    readOrTell(frmmicrosurveillancesearches::kModule, QStringLiteral("cmdRecalc_Click"), QStringLiteral("The surveillance search"), [&] {
        // The C & S tab carries the progress bar that the fills below step.
        tabResults->setCurrentIndex(1);
        ClearFGrid(g3);
        g3->setRows(3);
        InitGrid2();
        InitGrid3();
        InitGeneralG();
        InitGrid7();
        InitGPClinician();
        FromDateText = Format(dtFrom->date(), QStringLiteral("dd/mmm/yyyy")) + QStringLiteral(" 00:00:00");
        ToDateText = Format(dtTo->date(), QStringLiteral("dd/mmm/yyyy")) + QStringLiteral(" 23:59:59");
        // Kept for the heading of the GP/Clinician export, so that a ward picked later does not
        // rename a list already made.
        StartWard = optGPClinician[2]->isChecked() ? cmbWard->currentText() : QString();
        // SortG3 must not find the rows of an earlier Start if this one fails before FillG.
        laidResults.reset();
        // Every tab of this Start is made from one read of the period.
        startTabs = std::make_shared<microreports::SurveillanceTabs>(
            microreports::ReadSurveillanceTabs(query(), MICROOFFSET()));
        FillGeneralG();
        // Runs before FillG, which would otherwise find countsCurrent unset and lay the counts
        // itself.
        getDemographics();
        // FillG appends the faeces rows itself; a second run here would list them twice.
        FillG();
        FillG7();
    });
    // Ends the sharing: a fill called after this reads the database for itself, with the controls
    // as they then stand.
    startTabs.reset();
    countsCurrent = false;
    cmdRecalc->setEnabled(true);
    // Needs g3 complete, with the faeces rows that FillG appends, and takes the rows left in
    // laidResults.
    SortG3();
    // Every list stays empty without a site: the user is told why.
    if (query().sites.isEmpty())
        iMsg(QStringLiteral("No site is selected: select one or more sites and press Start again."),
             vbOKOnly + vbInformation, QStringLiteral("Quorvane"));
}

// Lays out General and GP/Clinician alike, because FillGeneralG writes the same cells to both.
// Columns past the described ones get no heading and width 0, and so stay out of sight until a
// fill needs them.
void frmMicroSurveillanceSearches::layGeneral(FlexGrid* grid)
{
    grid->setRows(1);
    grid->setCols(microreports::GeneralGridColumns);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setWordWrap(true);
    const auto& cols = microreports::GeneralColumns();
    for (int c = 0; c < grid->cols(); ++c) {
        grid->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        grid->setTextMatrix(0, c, c < cols.size() ? cols[c].heading : QString());
        grid->setColWidth(c, c < cols.size() ? cols[c].width : 0);
    }
    // Room for two lines of text. Row heights and column widths are in twips, so the pixels of the
    // font are multiplied up.
    grid->setRowHeight(0, 2 * QFontMetrics(font()).height() * FlexGrid::TwipsPerPixel);
}

void frmMicroSurveillanceSearches::InitGeneralG()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGeneralG"), [&] { layGeneral(GeneralG); });
}

void frmMicroSurveillanceSearches::InitGPClinician()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGPClinician"), [&] { layGeneral(GPClinician); });
}

// Fills General with all the lines found, and GP/Clinician with those marked for it. The
// antibiotic columns are added to the right as the search finds codes, so their number differs
// from one Start to the next.
void frmMicroSurveillanceSearches::FillGeneralG()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("FillGeneralG"), [&] {
        const microreports::SurveillanceQuery q = query();
        if (q.sites.isEmpty())
            return;
        // Moves the result out of startTabs rather than copying it. A second call within the same
        // Start would therefore find an empty search.
        const microreports::GeneralSearch found = startTabs ? std::exchange(startTabs->general, {})
                                                            : microreports::RunGeneralSearch(q, MICROOFFSET());
        const int codes = int(found.antibioticCodes.size());
        const int cols = microreports::GeneralColumnCount(codes);
        GeneralG->setCols(cols);
        for (int k = 0; k < codes; ++k) {
            // Each code takes two columns, its name and its result. The code at k = 2 stands 4
            // columns past the fixed ones, with its result in the column after.
            const int c = microreports::GeneralFixedColumns + 2 * k;
            for (int j : {c, c + 1}) {
                GeneralG->setColWidth(j, 1000);
                GeneralG->setColAlignment(j, Qt::AlignLeft | Qt::AlignVCenter);
            }
            GeneralG->setTextMatrix(0, c, found.antibioticCodes[k]);
            GeneralG->setTextMatrix(0, c + 1, QStringLiteral("Result"));
        }
        startProgress(int(found.lines.size()));
        int copied = 0;
        // Counted first, so that the GP/Clinician grid gets its size in one go and `gr` below
        // cannot run past its end.
        for (const auto& line : found.lines)
            copied += line.toGPClinician ? 1 : 0;
        GeneralG->setRows(1 + int(found.lines.size()));
        GPClinician->setRows(1 + copied);
        int r = 1, gr = 1;
        for (const auto& line : found.lines) {
            // The line's antibiotic cells kept beside its texts, the line's own list.
            GeneralG->setRowTexts(r, line.cells, line.antibiotics);
            if (line.toGPClinician)
                GPClinician->setRowTexts(gr++, line.cells);
            ++r;
            stepProgress();
        }
        if (found.lines.isEmpty())
            ShowNoneFound(GeneralG);
        // Dates, names and wards whole: the lists scroll sideways anyway.
        WidenCutColumns(GeneralG);
        WidenCutColumns(GPClinician);
        fraCSProgressBar->hide();
    });
    // Repeated outside the trap, because the return for a search without sites leaves the lambda
    // before the first call.
    fraCSProgressBar->hide();
}

void frmMicroSurveillanceSearches::InitGrid2()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGrid2"), [&] {
        // Two rows, both fixed: the grid begins with nothing but its two heading lines, and data
        // starts at row 2.
        g2->setRows(2);
        g2->setCols(11);
        g2->setFixedRows(2);
        g2->setFixedCols(3);
        g2->clear();
        static const char* const top[11] = {"Laboratory", "", "", "", "", "", "Age Group", "", "M/F", "Org", "Site"};
        // The headings name the whole years each band counts (CountsAgeBand):
        // a patient of 60 is counted under "45 - 60", as on the Other Counts
        // tab; "60+" counts from the 61st birthday.
        static const char* const second[11] = {"Test Preformed", "Lab Results", "Sex",   "0  -  4", "5 - 14", "15 - 44",
                                               "45   -   60",    "60+",         "Total", "Total",   "Total"};
        static const int widths[11] = {2790, 2800, 800, 800, 800, 800, 900, 800, 900, 900, 900};
        for (int c = 0; c < 11; ++c) {
            g2->setTextMatrix(0, c, QLatin1String(top[c]));
            g2->setTextMatrix(1, c, QLatin1String(second[c]));
            // A heading wider than its column on this display widens it.
            const QFontMetrics fm(g2->font());
            // The wider of the two heading lines decides, with 12 pixels to spare, turned into
            // twips. A pair of 50 and 70 pixels asks for 82 pixels.
            const int needed =
                (qMax(fm.horizontalAdvance(QLatin1String(top[c])), fm.horizontalAdvance(QLatin1String(second[c]))) + 12) *
                FlexGrid::TwipsPerPixel;
            g2->setColWidth(c, qMax(widths[c], needed));
            g2->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        }
    });
}

// A click in the first column folds or unfolds the rows of one site. Folding changes heights only,
// so the counts stay in the grid.
void frmMicroSurveillanceSearches::g2_MouseDown(int row, int col)
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("g2_MouseDown"), [&] {
        if (row < 0 || col < 0)
            return;
        g2->setRow(row);
        g2->setCol(col);
        if (col != 0 || row <= 0)
            return;
        QStringList column0;
        for (int r = 0; r < g2->rows(); ++r)
            column0 << g2->textMatrix(r, 0);
        // The group is found from the texts of column 0 alone, so that column must keep the shape
        // getDemographics gives it.
        const auto [first, last] = microreports::SiteGroupRows(column0, row);
        // A range that ends before it begins means that the clicked row has no group to fold.
        if (first > last)
            return;
        // The first row decides for the whole group: if it is shown, all the rows go to height 0,
        // else all get 275. A group can thus not end up half folded.
        const int height = g2->rowHeight(first) > 0 ? 0 : 275;
        for (int r = first; r <= last; ++r)
            g2->setRowHeight(r, height);
    });
}

void frmMicroSurveillanceSearches::InitGrid7()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGrid7"), [&] {
        const QStringList& heads = microreports::OtherCountHeadings();
        G7->setRows(1);
        G7->setCols(int(heads.size()));
        G7->setFixedRows(1);
        G7->setFixedCols(3);
        G7->clear();
        for (int c = 0; c < heads.size(); ++c) {
            G7->setTextMatrix(0, c, heads[c]);
            // Column 0 holds the site, column 1 the age group, and the narrow rest the sex and the
            // counts.
            G7->setColWidth(c, c == 0 ? 2000 : c == 1 ? 1200 : 600);
            G7->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        }
    });
}

// Lays the counts by site, age group and sex, one row each, and leaves the sums to SortG7. The
// rows are made for the result type All only; for the others the grid keeps just its headings from
// Start.
void frmMicroSurveillanceSearches::FillG7()
{
    G7->hide();
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("FillG7"), [&] {
        const microreports::SurveillanceQuery q = query();
        if (q.sites.isEmpty())
            return;
        if (q.result == microreports::SurveillanceResult::All) {
            const QList<microreports::OtherCountsRow> rows =
                startTabs ? startTabs->otherCounts : microreports::OtherCounts(q);
            InitGrid7();
            startProgress(int(rows.size()));
            // One heading, the rows, and one line of totals: five rows found make seven, with the
            // totals in row 6.
            G7->setRows(int(rows.size()) + 2);
            QString previous;
            for (int k = 0; k < rows.size(); ++k) {
                const auto& row = rows[k];
                // The site is written on the first row of its run only, so the rows must come
                // sorted by site. Names that differ in case alone count as one site.
                if (k == 0 || row.site.compare(previous, Qt::CaseInsensitive) != 0)
                    G7->setTextMatrix(k + 1, 0, row.site);
                previous = row.site;
                G7->setTextMatrix(k + 1, 1, row.ageGroup);
                G7->setTextMatrix(k + 1, 2, row.sex);
                for (int c = 0; c < microreports::OtherCountColumns; ++c)
                    G7->setTextMatrix(k + 1, 3 + c, QString::number(row.counts[size_t(c)]));
                stepProgress();
            }
            G7->setTextMatrix(G7->rows() - 1, 0, QStringLiteral("Totals"));
            fraCSProgressBar->hide();
            SortG7();
        }
        G7->show();
        WidenCutColumns(G7);
    });
    fraCSProgressBar->hide();
}

// Works from the texts in the grid, so it must follow the laying of all rows. Column sums go to
// the last row first; the row sums after that include this last row.
void frmMicroSurveillanceSearches::SortG7()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("SortG7"), [&] {
        G7->hide();
        const int last = G7->rows() - 1;
        startProgress(last);
        if (last >= 1) {
            // The loop stops before `last`, so the totals line is not added to itself. A cell
            // without a number counts as 0.
            for (int c = 3; c <= 18; ++c) {
                qint64 sum = 0;
                for (int r = 1; r < last; ++r)
                    sum += G7->textMatrix(r, c).toLongLong();
                G7->setTextMatrix(last, c, QString::number(sum));
            }
            const QColor face = colourFromStored(vbButtonFace);
            // Adds columns 3 to 17 across into column 18. Counts of 2 and 3 alone in a row give 5
            // there; on the totals line the same sum gives the grand total, replacing what the
            // first pass wrote.
            for (int r = 1; r <= last; ++r) {
                qint64 sum = 0;
                for (int c = 3; c <= 17; ++c) {
                    const qint64 v = G7->textMatrix(r, c).toLongLong();
                    // Zeros are given the plain colour outright, so that a cell left yellow by an
                    // earlier run does not stay so.
                    G7->setCellBackColor(r, c, v != 0 ? frmmicrosurveillancesearches::Yellow : face);
                    sum += v;
                }
                G7->setTextMatrix(r, 18, QString::number(sum));
                stepProgress();
            }
        }
        G7->show();
        fraCSProgressBar->hide();
    });
}

// Chooses grid, message and title by the number of the tab in front. Tabs without an entry here do
// nothing.
void frmMicroSurveillanceSearches::cmdExcel_Click()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("cmdExcel_Click"), [&] {
        struct Export {
            FlexGrid* grid;
            const char* empty;
            QString title;
        };
        const int tab = tabResults->currentIndex();
        const QString suffix = QStringLiteral("from Micro Surveillance Searches \r");
        Export e{nullptr, "", {}};
        switch (tab) {
        case 0: e = {g, "Nothing to export", QStringLiteral("List of All General Comments ") + suffix}; break;
        case 1: e = {g2, "No Demographics to export", QStringLiteral("Counts ") + suffix}; break;
        case 2: e = {g3, "No Results to export", QStringLiteral("List of All General Results ") + suffix}; break;
        case 4: e = {g5, "No Results to export", QStringLiteral("List of All Results ") + suffix}; break;
        case 6: e = {G7, "No Results to export", QStringLiteral("Other Results ") + suffix}; break;
        case 7: e = {GeneralG, "No Results to export", QStringLiteral("General Results ") + suffix}; break;
        case 8:
            e = {GPClinician, "No Results to export",
                 QStringLiteral("General Results from ") + StartWard + QStringLiteral(" \r")};
            break;
        default: return;
        }
        if (e.grid->rows() < 2) {
            iMsg(QLatin1String(e.empty), vbOKOnly, QStringLiteral("Quorvane"), BoxColour);
            return;
        }
        // ExpotToExcell keeps g5 at place 5 although its tab is number 4. The other exported tabs
        // have the same number in both lists.
        ExpotToExcell(tab == 4 ? 5 : tab, e.title);
    });
}

void frmMicroSurveillanceSearches::ExpotToExcell(int number, const QString& title)
{
    // The null places stand for numbers without a grid to export; they and numbers outside 0 to 8
    // are turned away below.
    FlexGrid* grids[9] = {g, g2, g3, nullptr, nullptr, g5, G7, GeneralG, GPClinician};
    if (number < 0 || number > 8 || !grids[number])
        return;
    ExportFlexGrid(grids[number], title);
}

QString frmMicroSurveillanceSearches::ExportFlexGrid(FlexGrid* grid, const QString& title)
{
    // Drawn at once with repaint, because the export then keeps this thread busy and an ordinary
    // update would wait until it is over.
    txtExporting->show();
    txtExporting->repaint();
    const QString file = ExportGridToExcel(grid, this, title, SearchListLayout());
    txtExporting->hide();
    return file;
}

// ---- the C & S counts ----

void frmMicroSurveillanceSearches::getDemographics()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("getDemographics"), [&] {
        // Clears the counts of the last search before anything is read, so that a search without
        // sites or a failed read does not leave old figures standing.
        InitGrid2();
        startProgress(0);
        const microreports::SurveillanceQuery q = query();
        if (q.sites.isEmpty())
            return;
        const QList<microreports::IsolateCountLine> lines =
            startTabs ? startTabs->counts : microreports::IsolateCounts(q);
        startProgress(int(lines.size()));
        // The grid ends with one empty line.
        g2->setRows(2 + int(lines.size()) + 1);
        // Row k goes to grid row 2 + k, under the two heading rows. Empty cells are passed over,
        // as InitGrid2 has left the grid blank.
        for (int k = 0; k < lines.size(); ++k) {
            const QStringList cells = lines[k].cells();
            for (int c = 0; c < cells.size(); ++c)
                if (!cells[c].isEmpty())
                    g2->setTextMatrix(2 + k, c, cells[c]);
            stepProgress();
        }
        // Set only after the last row is laid. FillG reads it to know that the counts need not be
        // made again.
        countsCurrent = true;
    });
    fraCSProgressBar->hide();
}

// ---- the working grids ----

void frmMicroSurveillanceSearches::InitGrid()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGrid"), [&] {
        static const char* const heads[microreports::IsolateListColumns] = {
            "Sample ID", "Site", "Organism Group", "Organism Name", "Qualifier", "Result", "Antibiotic", "RSI",
            "Date",      "C"};
        // The rows of the last Start go first, so that only the heading is cleared.
        g->setRows(1);
        g->clear();
        g->setCols(microreports::IsolateListColumns);
        g->setFixedRows(1);
        g->setFixedCols(1);
        for (int c = 0; c < microreports::IsolateListColumns; ++c) {
            g->setTextMatrix(0, c, QLatin1String(heads[c]));
            g->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
            // A narrow start: FillG widens each column from here to its widest text.
            g->setColWidth(c, 100);
        }
    });
}

void frmMicroSurveillanceSearches::InitGrid3()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGrid3"), [&] {
        const QStringList& heads = microreports::ResultsListHeadings();
        // Keeps the rows already there and only makes sure of one for the headings. A caller that
        // wants an empty list must cut the rows itself.
        g3->setRows(qMax(g3->rows(), 1));
        g3->setCols(microreports::ResultsListColumns);
        g3->setFixedRows(1);
        g3->setFixedCols(1);
        g3->setWordWrap(true);
        for (int c = 0; c < microreports::ResultsListColumns; ++c) {
            g3->setTextMatrix(0, c, heads[c]);
            g3->setColWidth(c, 600);
            g3->setColAlignment(c, Qt::AlignCenter);
        }
        // Back to the default height first, so that calling this on every Start doubles the same
        // height each time and not the doubled one.
        g3->setRowHeight(0, -1);
        g3->setRowHeight(0, 2 * g3->rowHeight(0));
    });
}

// Widens the column if the text needs it and never narrows it. A hidden column, having width 0,
// would come back into view, so callers hide columns after measuring. Measures with the font of
// the screen and leaves 100 twips to spare.
void frmMicroSurveillanceSearches::widenToText(FlexGrid* grid, int col, int row)
{
    const int wanted = QFontMetrics(font()).horizontalAdvance(grid->textMatrix(row, col)) * FlexGrid::TwipsPerPixel + 100;
    if (wanted > grid->colWidth(col))
        grid->setColWidth(col, wanted);
}

// Lays each working row twice, as an isolate line in g and a results line in g3, then rebuilds the
// organism list, appends the faeces rows and sets the widths. Grid row k + 1 holds working row k
// in both grids, and SortG3 relies on g3 keeping that order.
void frmMicroSurveillanceSearches::FillG()
{
    using namespace frmmicrosurveillancesearches;
    g->hide();
    trap(kModule, QStringLiteral("FillG"), [&] {
        const microreports::SurveillanceQuery q = query();
        if (q.sites.isEmpty())
            return;
        // Taken out of startTabs without a copy, so only the first FillG of a Start finds them.
        // `rows` must live to the end of the lambda, because the width measuring keeps pointers
        // into its texts.
        const QList<microreports::WorkingRow> rows = startTabs ? std::exchange(startTabs->isolateRows, {})
                                                               : microreports::WorkingIsolateRows(q, MICROOFFSET());
        InitGrid();
        lstOrganismGroup->clear();
        // Cut down to the heading first, so that no row of the last search lives on under the new
        // texts.
        g3->setRows(1);
        startProgress(int(rows.size()));
        g->setRows(1 + int(rows.size()));
        g3->setRows(1 + int(rows.size()));
        int marked = -1; // the first row marked: the others share its mark
        for (int k = 0; k < rows.size(); ++k) {
            const microreports::WorkingRow& w = rows[k];
            // The rows of one isolate share its cells; each keeps its own apart.
            g->setRowTexts(k + 1, w.isolateCells, w.ownIsolateCells);
            g3->setRowTexts(k + 1, w.resultCells, w.ownResultCells);
            // Once one row has its mark, the later ones take over its looks, which saves setting
            // colour and data for each of them.
            if (w.hasComments && marked >= 0) {
                g->copyRowLooks(k + 1, marked);
            } else if (w.hasComments) {
                g->setCellBackColor(k + 1, CommentMarkColumn, DarkRed);
                // The colour is for the eye; this value is what g_DblClick tests before it opens
                // the comments.
                g->setCellData(k + 1, CommentMarkColumn, true);
                marked = k + 1;
            }
            stepProgress();
        }
        // Each name added and selected, all in one go.
        QStringList organisms;
        // Names already in the list are passed over, so that each organism is listed once.
        for (const QString& name : microreports::FirstMetOrganisms(rows))
            if (!OrganismExistsInList(name))
                organisms << name;
        if (!organisms.isEmpty()) {
            lstOrganismGroup->addItems(organisms);
            const QAbstractItemModel* model = lstOrganismGroup->model();
            const int last = lstOrganismGroup->count() - 1;
            // The new names are the last ones in the list, and one range selects them all. With
            // five names, all new, last is 4 and the range runs from 4 + 1 - 5 = 0 to 4.
            lstOrganismGroup->selectionModel()->select(
                QItemSelection(model->index(last + 1 - int(organisms.size()), 0), model->index(last, 0)),
                QItemSelectionModel::Select);
        }
        // Within a Start, SortG3 can then work from these rows instead of reading the grid back.
        // The second list is still empty, and FillGFaeces puts its rows there.
        if (startTabs)
            laidResults.emplace(rows, QList<QStringList>());
        FillGFaeces();
        // Within a Start the counts are normally laid by now; this serves a call that comes
        // without them.
        if (!countsCurrent)
            getDemographics();
        fraCSProgressBar->hide();

        // Each column as wide as its widest text among the headings and the
        // isolate rows (the faeces rows below them are not measured). The rows
        // of one sample share their patient's texts, so a text that is the row
        // above's is passed over at once; a text that by its letters cannot
        // widen the column is not measured, and each other text once for all
        // the columns (the number, date, site and organism stand in both
        // grids). The rows are walked once for all the columns, each row's
        // texts read together.
        const QFontMetrics fm(font());
        // The kept widths hold for one font only, so a change of font empties both stores. They
        // are also emptied when they have grown too large, which costs no more than measuring
        // again.
        if (widthsFont != font() || widthsMeasured.size() > MostWidthsKept) {
            widthsMeasured.clear();
            letterWidths.clear();
            widthsFont = font();
        }
        const WidthBound bound(fm, letterWidths);
        QHash<QString, int>& widthOf = widthsMeasured;
        // The running width of one grid column. `above` is a view of the text measured last and
        // owns nothing, so that text must stay alive and unchanged until the next call.
        struct Widening {
            FlexGrid* grid;
            int col;
            bool isolateLine; // else the results list's line
            int widest;
            QStringView above;

            void measure(const QString& text, const WidthBound& bound, const QFontMetrics& fm,
                         QHash<QString, int>& widthOf)
            {
                // Compares addresses, not letters. Rows that share a text pass at the cost of one
                // comparison; equal texts stored apart go on to the steps below, which give the
                // same width.
                if (text.constData() == above.data() && text.size() == above.size())
                    return;
                above = text;
                // The bound is never under the real width, so a text that cannot pass `widest`
                // even by its bound is left unmeasured.
                if (bound(text) * FlexGrid::TwipsPerPixel + 100 <= widest)
                    return;
                auto known = widthOf.constFind(text);
                if (known == widthOf.cend())
                    known = widthOf.insert(text, fm.horizontalAdvance(text) * FlexGrid::TwipsPerPixel + 100);
                widest = qMax(widest, known.value());
            }
        };
        std::vector<Widening> columns;
        // Lists the columns of both grids side by side, so that one walk over the rows serves them
        // all. Columns 1 and 2 of g3 are left out and keep the width they have.
        for (int c = 0; c < g->cols(); ++c) {
            columns.push_back({g, c, true, qMax(g->colWidth(c), 100), {}});
            if (c != 1 && c != 2 && c < g3->cols())
                columns.push_back({g3, c, false, qMax(g3->colWidth(c), 100), {}});
        }
        for (Widening& w : columns) {
            w.measure(w.grid->cellText(0, w.col), bound, fm, widthOf);
            // Forgets the heading, so that the first row is compared with nothing.
            w.above = {};
        }
        // A row of the isolate above shares its texts but for its own cells (its
        // result, antibiotic and S/I/R), so only those columns are read again.
        const microreports::WorkingRow* above = nullptr;
        for (const microreports::WorkingRow& row : rows) {
            // The lists of two rows of one isolate share their storage, so equal addresses mean
            // equal cells. Both lists must match before the shared columns are skipped.
            const bool sameIsolate = above && row.isolateCells.constData() == above->isolateCells.constData() &&
                                     row.resultCells.constData() == above->resultCells.constData();
            for (Widening& w : columns) {
                if (w.isolateLine) {
                    // Columns 5 to 7 are Result, Antibiotic and RSI, which differ within an
                    // isolate. The results list has its own cells at 9 to 11, hence the other
                    // range below.
                    if (!sameIsolate || (w.col >= 5 && w.col <= 7))
                        w.measure(row.isolateCell(w.col), bound, fm, widthOf);
                } else if (!sameIsolate || (w.col >= 9 && w.col <= 11)) {
                    w.measure(row.resultCell(w.col), bound, fm, widthOf);
                }
            }
            above = &row;
        }
        // Widths are given to the grids once, after all the rows, rather than each time a wider
        // text turns up.
        for (const Widening& w : columns)
            w.grid->setColWidth(w.col, w.widest);
        g->show();
    });
    fraCSProgressBar->hide();
}

// Appends to g3 and clears nothing, so it must follow the isolate rows, and a second run outside a
// Start would add the rows again.
void frmMicroSurveillanceSearches::FillGFaeces()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("FillGFaeces"), [&] {
        const microreports::SurveillanceQuery q = query();
        if (q.sites.isEmpty())
            return;
        const QList<QStringList> rows = startTabs ? std::exchange(startTabs->faecesRows, {})
                                                  : microreports::WorkingFaecesRows(q, MICROOFFSET());
        // The row count is also the number of the first new row: a heading and 40 isolate rows
        // make 41, and the first faeces row becomes row 41.
        const int first = g3->rows();
        g3->setRows(first + int(rows.size()));
        for (int k = 0; k < rows.size(); ++k) {
            g3->setRowTexts(first + k, rows[k]);
            stepProgress();
        }
        // Completes what FillG left for SortG3, whose check on the number of rows would otherwise
        // fail.
        if (laidResults)
            laidResults->second = rows;
    });
}

// Brings the antibiotics of a group together in its first row, as pairs of columns, and hides the
// other rows. The hidden rows stay in g3, and SortG5 and Command_Click pass over them by their
// height.
void frmMicroSurveillanceSearches::SortG3()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("SortG3"), [&] {
        const int data = g3->rows() - 1;
        startProgress(fraMainProgressBar, MainProgressBar, data);
        using microreports::SpreadField;
        // The rows as this Start laid them, else the grid's own texts read
        // where they stand.
        const auto laid = std::exchange(laidResults, std::nullopt);
        // The kept rows are used only if they account for the whole grid: 40 isolate and 3 faeces
        // rows need 43 data rows. Otherwise the texts are read from the grid.
        const bool asLaid = laid && laid->first.size() + laid->second.size() == qMax(data, 0);
        QStringList heads = frmmicrosurveillancesearches::headings(g3);
        // A group's rows come one after another and only its first row is
        // written (in the antibiotic pairs, which the spread never reads): that
        // row takes its results in one go once the group is passed, and the
        // rows are hidden all at once, rather than a cell and a row at a time.
        int writtenRow = -1;
        QList<std::pair<int, QString>> written;
        // Does nothing before the first write, when writtenRow is still -1. Data row j stands in
        // grid row j + 1, below the heading.
        const auto writeRow = [&] {
            if (writtenRow >= 0)
                g3->setRowCells(writtenRow + 1, written);
            written.clear();
        };
        // Gathers the cells of one row and hands them over when a write for another row arrives.
        const auto write = [&](int j, int col, const QString& text) {
            if (j != writtenRow) {
                writeRow();
                writtenRow = j;
            }
            written.append({col, text});
        };
        const QList<bool> hidden =
            asLaid ? microreports::SpreadAntibiotics(heads, laid->first, laid->second, write)
                   : microreports::SpreadAntibiotics(
                         heads, qMax(data, 0),
                         [this](int j, SpreadField f) -> const QString& {
                             return g3->cellText(j + 1, microreports::ResultsListColumn(f));
                         },
                         write);
        // The last group has no later write to push it out, so it is written here. Without this
        // its results would be missing from the grid.
        writeRow();
        // The spread names its columns in `heads`, not in the grid. Only headings that have
        // changed are copied over.
        for (int c = microreports::FirstAntibioticPair; c < heads.size(); ++c)
            if (heads[c] != g3->textMatrix(0, c))
                g3->setTextMatrix(0, c, heads[c]);
        g3->hideRows(1, hidden);
        for (qsizetype j = 0; j < hidden.size(); ++j)
            stepProgress(MainProgressBar, lblMainProgressBar);
        fraMainProgressBar->hide();
        // The first pair without a heading marks the end of the antibiotics in use; from there on
        // the columns are hidden. A negative answer means that all are in use.
        const int empty = microreports::FirstEmptyHeading(heads, microreports::FirstAntibioticPair, g3->cols() - 1);
        if (empty >= 0)
            for (int c = empty; c < g3->cols(); ++c)
                g3->setColWidth(c, 0);
        for (int c = 9; c <= 13 && c < g5->cols(); ++c)
            g5->setColWidth(c, 0);
    });
    fraMainProgressBar->hide();
}

// Opens the comments of the double-clicked sample, if the cell is the marked one of a row that
// FillG found to have comments.
void frmMicroSurveillanceSearches::g_DblClick(int row, int col)
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("g_DblClick"), [&] {
        if (row < 1 || col < 0 || row >= g->rows() || col >= g->cols())
            return;
        g->setRow(row);
        g->setCol(col);
        if (col != frmmicrosurveillancesearches::CommentMarkColumn || !g->cellData(row, col).toBool())
            return;
        auto& view = Screen::instance<frmMicroSurveillanceComments>();
        // The grid shows the number without the microbiology offset, and the comments window wants
        // it as stored, so the offset is added back. It must be set before showModal, which starts
        // the read.
        view.SampleID = QString::number(g->textMatrix(row, 0).toLongLong() + qint64(MICROOFFSET()));
        view.showModal();
    });
}

// ---- the grids that no run fills ----

void frmMicroSurveillanceSearches::InitGrid4()
{
    // The table of widths has 20 entries and is read by the index of the heading, so
    // SampleCountHeadings must give no more than 20.
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGrid4"), [&] {
        static const int widths[20] = {1500, 2000, 800, 800, 1200, 800, 900, 800, 800, 800,
                                       800,  800,  800, 800, 800,  800, 800, 800, 800, 800};
        const QStringList& heads = microreports::SampleCountHeadings();
        g4->clear();
        g4->setRows(1);
        g4->setCols(int(heads.size()));
        g4->setFixedRows(1);
        g4->setFixedCols(5);
        for (int c = 0; c < heads.size(); ++c) {
            g4->setTextMatrix(0, c, heads[c]);
            g4->setColWidth(c, widths[c]);
            g4->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        }
    });
}

void frmMicroSurveillanceSearches::InitGrid6()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("InitGrid6"), [&] {
        static const char* const heads[13] = {"Sample Date", "Chart Numnber", "laboratory Number", "Patients Name",
                                              "DOB",         "Sex",           "Age",               "Ward",
                                              "Doctor",      "Location",      "Site",              "Other Site",
                                              "Organism"};
        G6->clear();
        G6->setRows(1);
        G6->setCols(13);
        G6->setFixedRows(1);
        G6->setFixedCols(1);
        G6->setWordWrap(true);
        for (int c = 0; c < 13; ++c) {
            G6->setTextMatrix(0, c, QLatin1String(heads[c]));
            G6->setColWidth(c, 900);
            G6->setColAlignment(c, Qt::AlignCenter);
        }
        // The default height is restored before doubling, as in InitGrid3, so that repeated calls
        // give the same height.
        G6->setRowHeight(0, -1);
        G6->setRowHeight(0, 2 * G6->rowHeight(0));
    });
}

// Fills g3 by a read of its own, apart from startTabs, and adds to the site and organism lists the
// names it meets.
void frmMicroSurveillanceSearches::FillG3()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("FillG3"), [&] {
        const microreports::ListedSiteResults found = microreports::ResultsOfListedSites(query(), MICROOFFSET());
        // Returns before g3 is touched, so the rows already there stay.
        if (found.sites.isEmpty())
            return;
        // Before any Start the results list has no columns yet.
        if (g3->cols() < microreports::ResultsListColumns)
            InitGrid3();
        g3->setRows(1);
        startProgress(fraProgress, prgFetchingResults, int(found.rows.size()));
        MainProgressBar->setRange(0, qMax(int(found.rows.size()), 1));
        MainProgressBar->setValue(0);
        g3->setRows(1 + int(found.rows.size()));
        for (int k = 0; k < found.rows.size(); ++k) {
            const QStringList& cells = found.rows[k];
            for (int c = int(cells.size()) - 1; c >= 0; --c)
                g3->setTextMatrix(k + 1, c, cells[c]);
            // The site is read from cell 6 and the group from cell 7, so each row must have at
            // least eight cells.
            const QString& group = cells[7];
            const QString& site = cells[6];
            if (!OrganismExistsInList(group)) {
                // Added as selected, because SiteAndOrganismEnabled turns away a name that is
                // listed but not selected.
                lstOrganismGroup->addItem(group);
                lstOrganismGroup->item(lstOrganismGroup->count() - 1)->setSelected(true);
            }
            if (!SiteExistsInList(site)) {
                lstSites->addItem(site);
                lstSites->item(lstSites->count() - 1)->setSelected(true);
            }
            stepProgress(MainProgressBar, nullptr);
        }
        fraProgress->hide();
        // Runs over the heading as well as the rows. Columns 1 and 2 keep their set width, and
        // longer texts wrap there.
        for (int c = 0; c < g3->cols(); ++c)
            if (c != 1 && c != 2)
                for (int r = 0; r < g3->rows(); ++r)
                    widenToText(g3, c, r);
    });
    fraProgress->hide();
}

// Lays the sample counts, read directly and not from startTabs. A result type other than All
// returns before the read.
void frmMicroSurveillanceSearches::FillG4()
{
    g4->hide();
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("FillG4"), [&] {
        const microreports::SurveillanceQuery q = query();
        if (q.result != microreports::SurveillanceResult::All)
            return;
        const QList<QStringList> rows = microreports::SampleCounts(q, MICROOFFSET());
        InitGrid4();
        startProgress(fraMainProgressBar, MainProgressBar, int(rows.size()));
        g4->setRows(1 + int(rows.size()));
        for (int k = 0; k < rows.size(); ++k) {
            for (int c = int(rows[k].size()) - 1; c >= 0; --c)
                g4->setTextMatrix(k + 1, c, rows[k][c]);
            stepProgress(MainProgressBar, lblMainProgressBar);
        }
        fraMainProgressBar->hide();
        g4->show();
    });
    fraMainProgressBar->hide();
}

// Copies what g3 shows into g5 without gaps: hidden rows are skipped and the columns moved left.
// Run it after SortG3, whose hidden rows and columns decide what is copied. Column numbers in g5
// are therefore not those of g3.
void frmMicroSurveillanceSearches::SortG5()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("SortG5"), [&] {
        g5->setCols(qMax(g5->cols(), g3->cols()));
        // A small width to start from, as widenToText can only make a column wider.
        for (int c = 0; c < g3->cols(); ++c)
            g5->setColWidth(c, 50);
        // One row for the headings and one for each shown row of the results
        // list, nothing kept of an earlier copy (its cells, its hidden rows).
        frmmicrosurveillancesearches::emptyCopy(g5, 1 + frmmicrosurveillancesearches::shownDataRows(g3));
        startProgress(fraMainProgressBar, MainProgressBar, g5->rows());
        int i = 0;
        for (int j = 0; j < g3->rows(); ++j) {
            if (g3->rowHeight(j) <= 0)
                continue;
            // The heading stays in row 0 and each shown row takes the next one. If g3 hides rows 1
            // and 2, its row 3 lands in row 1 of g5.
            if (j > 0)
                ++i;
            // Counts the columns written so far. With columns 0 and 2 shown and 1 hidden, column 2
            // goes to place 1. Columns 12 and 13 are copied even when hidden, which keeps the
            // places after them steady.
            int to = 0;
            for (int c = 0; c < g3->cols(); ++c)
                if (g3->colWidth(c) > 0 || c == 12 || c == 13)
                    g5->setTextMatrix(i, to++, g3->textMatrix(j, c));
            stepProgress(MainProgressBar, lblMainProgressBar);
        }
        fraMainProgressBar->hide();
        g5->setWordWrap(true);
        for (int c = 0; c < g5->cols(); ++c)
            for (int r = 0; r < g5->rows(); ++r)
                widenToText(g5, c, r);
        const int empty = microreports::FirstEmptyHeading(frmmicrosurveillancesearches::headings(g5), 16,
                                                          g3->cols() - 1);
        if (empty >= 0)
            for (int c = empty; c < g5->cols(); ++c)
                g5->setColWidth(c, 0);
        // Set after the measuring, so that these widths win over it; a width of 0 hides the
        // column. The numbers are places in g5, and those it does not have are skipped.
        const std::pair<int, int> widths[] = {{1, 1000}, {2, 1000}, {3, 900}, {4, 850}, {23, 900},
                                              {24, 900}, {9, 0},    {10, 0},  {11, 0}};
        for (const auto& [c, w] : widths)
            if (c < g5->cols())
                g5->setColWidth(c, w);
        // The heading row is not counted.
        txtResultTotal->setText(QString::number(g5->rows() - 1));
    });
    fraMainProgressBar->hide();
}

// Works out a position from the widths of the columns. An empty answer means that none could be
// found, so the caller must test it before use.
std::optional<int> frmMicroSurveillanceSearches::RealColPos(int col, FlexGrid* grid)
{
    std::optional<int> left;
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("RealColPos"), [&] {
        QList<int> widths;
        for (int c = 0; c < grid->cols(); ++c)
            widths << grid->colWidth(c);
        left = microreports::RealColPos(widths, col);
        if (!left)
            fail(QStringLiteral("Column %1 has no shown column before it").arg(col));
    });
    return left;
}

void frmMicroSurveillanceSearches::g5_DblClick(int row, int col)
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("g5_DblClick"), [&] {
        if (row < 0 || col < 0 || row >= g5->rows() || col >= g5->cols())
            return;
        g5->setRow(row);
        g5->setCol(col);
        // The text X marks a sample with comments. It is looked for in the clicked cell itself,
        // whatever the column.
        if (g5->textMatrix(row, col) != QLatin1String("X"))
            return;
        auto& view = Screen::instance<frmMicroSurveillanceComments>();
        // Column 3 of g5 holds the sample number here, so the copying must keep it at that place.
        // The offset is added as in g_DblClick.
        view.SampleID = QString::number(g5->textMatrix(row, 3).toLongLong() + qint64(MICROOFFSET()));
        view.showModal();
    });
}

// Shows the whole text of a cell that its column may cut off. The pointer can be outside the
// cells, hence the test of both ends.
void frmMicroSurveillanceSearches::g5_MouseMove(int row, int col)
{
    if (row >= 0 && col >= 0 && row < g5->rows() && col < g5->cols())
        g5->setToolTip(g5->textMatrix(row, col));
}

// Copies g3 to g5 like SortG5, but takes the shown columns alone, so places further right can
// differ between the two copies. It leaves the result total as it is.
void frmMicroSurveillanceSearches::Command_Click()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("Command_Click"), [&] {
        g5->setCols(qMax(g5->cols(), g3->cols()));
        for (int c = 0; c < g3->cols(); ++c)
            g5->setColWidth(c, 50);
        // At least three rows, even when g3 has fewer to show; the ones left over stay blank.
        frmmicrosurveillancesearches::emptyCopy(g5, qMax(3, 1 + frmmicrosurveillancesearches::shownDataRows(g3)));
        int i = 0;
        for (int j = 0; j < g3->rows(); ++j) {
            if (g3->rowHeight(j) <= 0)
                continue;
            if (j > 0)
                ++i;
            int to = 0;
            for (int c = 0; c < g3->cols(); ++c)
                if (g3->colWidth(c) > 0)
                    g5->setTextMatrix(i, to++, g3->textMatrix(j, c));
        }
        for (int c = 0; c < g5->cols(); ++c)
            if (c != 1 && c != 2)
                for (int r = 0; r < g5->rows(); ++r)
                    widenToText(g5, c, r);
        // With no empty heading, the hiding below starts after the last column of g3, which leaves
        // out of sight the columns g5 may have beyond it.
        int empty = microreports::FirstEmptyHeading(frmmicrosurveillancesearches::headings(g5), 12, g3->cols() - 1);
        if (empty < 0)
            empty = g3->cols();
        for (int c = empty; c < g5->cols(); ++c)
            g5->setColWidth(c, 0);
        g5->setRowHeight(0, 2 * g5->rowHeight(0));
        // After the measuring, which passes over columns 1 and 2, so that their widths are fixed
        // here.
        g5->setColWidth(1, 850);
        g5->setColWidth(2, 700);
        g5->setWordWrap(true);
    });
}

// ---- the site and organism lists ----

bool frmMicroSurveillanceSearches::SiteExistsInList(const QString& text) const
{
    // Both texts go through db::boundKey, the same comparison as in the other list checks below,
    // so that a name counts as equal in all of them or in none.
    for (int k = 0; k < lstSites->count(); ++k)
        if (db::boundKey(lstSites->item(k)->text()) == db::boundKey(text))
            return true;
    return false;
}

bool frmMicroSurveillanceSearches::OrganismExistsInList(const QString& text) const
{
    for (int k = 0; k < lstOrganismGroup->count(); ++k)
        if (db::boundKey(lstOrganismGroup->item(k)->text()) == db::boundKey(text))
            return true;
    return false;
}

// Only a name that is listed and not selected turns a row away. A site missing from the list does
// not hide its rows, and an empty list hides nothing.
bool frmMicroSurveillanceSearches::SiteAndOrganismEnabled(const QString& site, const QString& organism) const
{
    for (int k = 0; k < lstSites->count(); ++k)
        if (db::boundKey(lstSites->item(k)->text()) == db::boundKey(site) && !lstSites->item(k)->isSelected())
            return false;
    for (int k = 0; k < lstOrganismGroup->count(); ++k)
        if (db::boundKey(lstOrganismGroup->item(k)->text()) == db::boundKey(organism)
            && !lstOrganismGroup->item(k)->isSelected())
            return false;
    return true;
}

// Hides rows of g5 by height and deletes none, so selecting a name again brings its rows back. The
// total then counts the rows still shown.
void frmMicroSurveillanceSearches::OrganismAndSiteFilter()
{
    trap(frmmicrosurveillancesearches::kModule, QStringLiteral("OrganismAndSiteFilter"), [&] {
        startProgress(g5->rows() - 1);
        int shown = 0;
        for (int r = 1; r < g5->rows(); ++r) {
            // Reads the site at place 15 and the organism at place 17 of g5, so it depends on how
            // the columns were packed when g5 was filled.
            const bool on = SiteAndOrganismEnabled(g5->textMatrix(r, 15), g5->textMatrix(r, 17));
            g5->setRowHeight(r, on ? 240 : 0);
            shown += on ? 1 : 0;
            stepProgress();
        }
        ShownRowCount = shown;
        txtResultTotal->setText(QString::number(ShownRowCount));
    });
    fraCSProgressBar->hide();
}

// Filters the rows each time the mouse is released over the organism list, then passes the event
// on, so that the list still handles it as usual.
bool frmMicroSurveillanceSearches::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lstOrganismGroup->viewport() && e->type() == QEvent::MouseButtonRelease)
        OrganismAndSiteFilter();
    return Screen::eventFilter(watched, e);
}

} // namespace qv

#include "moc_frmMicroSurveillanceSearches.cpp"
