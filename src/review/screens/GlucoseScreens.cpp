/*
 * Shows a patient's glucose results for a day and queues them for printing, with the patient found
 * either by run date or by name. The base class makes the shared widgets, and each derived
 * constructor builds its own list and then calls layOut, which creates the patient labels. A
 * search fills the list grid and keeps the same entries in m_patients or m_days, where grid row r
 * stands for entry r - 1. A click on a row fetches the set for that entry and fills the labels and
 * the results grid. The print buttons take their sample from the first row of that results grid.
 */
#include "review/screens/GlucoseScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "results/PrintQueue.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace GlucoseScreensFile {

// The frame and the least width keep the field visible while it has no text; a plain empty label
// would shrink to almost nothing.
QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* l = named(new QLabel(parent), name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(160);
    return l;
}

// Sets the column count from the headings, so it has to run before rows are added. A column
// without a width of its own gets 1200: three headings with two widths leave the third at 1200.
void setHeadings(FlexGrid* g, const QStringList& headings, const QList<int>& widths)
{
    g->setFixedCols(0);
    g->setCols(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c) {
        g->setTextMatrix(0, c, headings[c]);
        g->setColWidth(c, widths.value(c, 1200));
    }
}

} // namespace GlucoseScreensFile

using namespace GlucoseScreensFile;

// ---- what the twins share ----

GlucoseScreen::GlucoseScreen(const QString& module, const QString& seriesCaption, QWidget* parent)
    : Screen(parent), m_module(module)
{
    // These widgets are made here but not placed. The derived constructor must call layOut to
    // place them.
    g = named(new FlexGrid(this), QStringLiteral("g"));
    pb = named(new QProgressBar(this), QStringLiteral("pb"));
    pb->hide();
    bPrintGTT = named(new QPushButton(QStringLiteral("&Print as GTT Report"), this), QStringLiteral("bPrintGTT"));
    bPrintSeries = named(new QPushButton(seriesCaption, this), QStringLiteral("bPrintSeries"));
    bcancel = named(new QPushButton(QStringLiteral("Exit"), this), QStringLiteral("bcancel"));
    setCancelButton(bcancel);
    connect(bPrintGTT, &QPushButton::clicked, this, [this] { bPrintGTT_Click(); });
    connect(bPrintSeries, &QPushButton::clicked, this, [this] { bPrintSeries_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Creates the value labels as well as the box. Until this has run the label pointers other than
// m_name hold nothing usable, so clearDetails and showDetails may be called only after layOut.
// m_name starts null and stays null when no name is wanted.
QWidget* GlucoseScreen::detailsBox(bool withName)
{
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    // The row counter is captured by reference and moves on with each call, so the order of the
    // calls is the order on screen. Chart Number lands in row 1 below a name, and in row 0 without
    // one.
    auto add = [&](const QString& caption, QLabel* value) {
        grid->addWidget(new QLabel(caption, box), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    };
    if (withName) {
        m_name = valueLabel(QStringLiteral("lblName"), box);
        add(QStringLiteral("Name"), m_name);
    }
    add(QStringLiteral("Chart Number"), lchart = valueLabel(QStringLiteral("lchart"), box));
    add(QStringLiteral("D.o.B."), ldob = valueLabel(QStringLiteral("ldob"), box));
    add(QStringLiteral("Age"), lage = valueLabel(QStringLiteral("lage"), box));
    add(QStringLiteral("Sex"), lsex = valueLabel(QStringLiteral("lsex"), box));
    add(QStringLiteral("Addr1"), laddr0 = valueLabel(QStringLiteral("laddr0"), box));
    add(QStringLiteral("Addr2"), laddr1 = valueLabel(QStringLiteral("laddr1"), box));
    add(QStringLiteral("Consultant"), lclinician = valueLabel(QStringLiteral("lclinician"), box));
    add(QStringLiteral("Ward"), lward = valueLabel(QStringLiteral("lward"), box));
    add(QStringLiteral("G. P."), lgp = valueLabel(QStringLiteral("lgp"), box));
    return box;
}

// To be called once, from the derived constructor, as a Qt widget takes only one layout. The left
// part passes into this layout's ownership and shares the width evenly with the right part.
void GlucoseScreen::layOut(QVBoxLayout* left, bool withName, const QStringList& headings, const QList<int>& widths)
{
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(detailsBox(withName));
    setHeadings(g, headings, widths);
    right->addWidget(g, 1);
    body->addLayout(right, 1);
    top->addLayout(body, 1);
    top->addWidget(pb);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bPrintGTT);
    buttons->addWidget(bPrintSeries);
    buttons->addStretch();
    buttons->addWidget(bcancel);
    top->addLayout(buttons);
    resize(1000, 600);
}

void GlucoseScreen::clearDetails()
{
    // m_name is the one label that may be null here, on the screen that shows no name; the others
    // exist once layOut has run.
    for (QLabel* l : {m_name, lchart, ldob, lage, lsex, laddr0, laddr1, lclinician, lward, lgp})
        if (l)
            l->clear();
}

void GlucoseScreen::showDetails(const GlucoseDetails& d)
{
    if (m_name)
        m_name->setText(d.name);
    lchart->setText(d.chart);
    ldob->setText(d.dob);
    lage->setText(d.age);
    lsex->setText(d.sex);
    laddr0->setText(d.addr0);
    laddr1->setText(d.addr1);
    lclinician->setText(d.clinician);
    lward->setText(d.ward);
    lgp->setText(d.gp);
}

// Run before a new set is looked up, so that a lookup that fails or finds nothing does not leave
// the former patient's samples in the grid for queue to print.
void GlucoseScreen::emptyResults()
{
    ClearFGrid(g);
    g->setVisible(true);
}

// Both print buttons go through queue with the same sample and differ only in the print letter and
// in the procedure name given to trap.
void GlucoseScreen::bPrintGTT_Click()
{
    queue(PrintLetter::BloodGasRoutine, QStringLiteral("bPrintGTT_Click"));
}

void GlucoseScreen::bPrintSeries_Click()
{
    queue(PrintLetter::GlucoseSeries, QStringLiteral("bPrintSeries_Click"));
}

void GlucoseScreen::queue(const QString& letter, const QString& procedure)
{
    trap(m_module, procedure, [&] {
        // The first result row stands for the whole set: its sample number is the only one handed
        // on. A grid with just its heading, or with a blank first row, gives an empty text and the
        // message below instead of a print job.
        const QString sample = g->rows() > 1 ? g->textMatrix(1, 0).trimmed() : QString();
        if (sample.isEmpty()) {
            iMsg(QStringLiteral("Nothing to do!\nSELECT a Name to Print."), vbExclamation);
            return;
        }
        // The cell must hold a plain number, as toLongLong gives 0 for text it cannot read.
        queueGlucoseReport(sample.toLongLong(), letter, UserName);
    });
}

// ---- by run date ----

frmGlucose::frmGlucose(QWidget* parent)
    : GlucoseScreen(QStringLiteral("frmGlucose"), QStringLiteral("Print as Glucose Series"), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Glucose Tolerance Test"));
    auto* left = new QVBoxLayout;
    auto* dateBox = new QGroupBox(QStringLiteral("Run Date"), this);
    auto* dateRow = new QHBoxLayout(dateBox);
    dtRun = named(new TypedDateBox(dateBox), QStringLiteral("dtRun"));
    dtRun->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtRun->setCalendarPopup(true);
    dateRow->addWidget(dtRun);
    left->addWidget(dateBox);
    gNames = named(new FlexGrid(this), QStringLiteral("gNames"));
    setHeadings(gNames, {QStringLiteral("Name"), QStringLiteral("Date of Birth")}, {3000, 1500});
    left->addWidget(gNames, 1);
    layOut(left, true,
           {QStringLiteral("Run #"), QStringLiteral("Date/Time"), QStringLiteral("Serum"), QStringLiteral("H/L"),
            QStringLiteral("Urine"), QStringLiteral("H/L")},
           {1200, 2000, 900, 600, 900, 600});
    // Possible only after layOut, which creates the name label. Both pointers then mean the same
    // widget.
    lblName = m_name;

    connect(dtRun, &QDateEdit::dateChanged, this, [this] { dtRun_CloseUp(); });
    connect(gNames, &FlexGrid::clicked, this, [this] { gNames_Click(); });
    trap(m_module, QStringLiteral("Form_Load"), [&] {
        // The date signal is already connected, so setting today's date would run a search from
        // within the constructor. The blocker leaves the first search to Form_Activate.
        const QSignalBlocker quiet(dtRun);
        dtRun->setDate(Clock::now().date());
        Set_Font(this, FONT());
    });
}

// Unlike a load that is done once, this reads the day's patients again at each call and empties
// the results grid with it.
void frmGlucose::Form_Activate()
{
    trap(m_module, QStringLiteral("Form_Activate"), [&] { FillNames(); });
}

// Connected to dateChanged, so it runs for each change of the date and not just when the calendar
// closes.
void frmGlucose::dtRun_CloseUp()
{
    trap(m_module, QStringLiteral("dtRun_CloseUp"), [&] {
        FillNames();
        clearDetails();
    });
}

void frmGlucose::FillNames()
{
    emptyResults();
    ClearFGrid(gNames);
    // Emptied before the lookup and filled only when the whole list stands. If the lookup fails in
    // between, a click finds no patients and returns, instead of opening one from the day before.
    m_patients.clear();
    m_listedDay = dtRun->date();
    const QList<GlucosePatient> found = glucosePatientsOfDay(m_listedDay);
    if (found.isEmpty()) {
        // m_patients stays empty here, which is how gNames_Click knows that a row showing the
        // notice is no patient.
        ShowNoneFound(gNames);
        return;
    }
    pb->setMaximum(int(found.size()));
    pb->setValue(0);
    pb->show();
    for (const GlucosePatient& p : found) {
        // The date of birth is optional; a patient without one gets an empty cell.
        gNames->addItem(QStringList{p.name, (p.dob ? p.dob->toString(QStringLiteral("dd/MM/yyyy")) : QString())});
        pb->setValue(pb->value() + 1);
    }
    m_patients = found;
    pb->hide();
    FixG(gNames);
}

void frmGlucose::gNames_Click()
{
    trap(m_module, QStringLiteral("gNames_Click"), [&] {
        const int row = gNames->row();
        // Row 0 is the heading and entries start at row 1. With three patients, rows 1 to 3 pass
        // and row 3 opens entry 2, while row 4 is turned away before it can index past the list.
        if (row < 1 || m_patients.isEmpty() || row > m_patients.size())
            return;
        emptyResults();
        // Uses the day the list was read for, as the patients in it belong to that day, and not
        // the date box.
        const GlucoseSet set = glucoseSetOfDay(m_patients[row - 1], m_listedDay);
        if (set.details)
            showDetails(*set.details);
        for (const GlucoseResultRow& r : set.rows)
            g->addItem(QStringList{r.sampleId, r.taken, r.result, r.flag, QString(), QString()});
        FixG(g);
        const QColor yellow = colourFromStored(65535);
        for (int r = 1; r < g->rows(); ++r)
            for (int c : {3, 5}) {
                // Read back from the two H/L columns of the grid. Only a cell that is exactly H or
                // L is coloured; other text, blanks included, keeps the normal colours.
                const QString flag = g->textMatrix(r, c);
                if (flag == QLatin1String("H") || flag == QLatin1String("L")) {
                    g->setCellBackColor(r, c, colourFromStored(flag == QLatin1String("H") ? 255 : 16711680));
                    g->setCellForeColor(r, c, yellow);
                }
            }
    });
}

// ---- by name ----

frmGluByName::frmGluByName(QWidget* parent)
    : GlucoseScreen(QStringLiteral("frmGluByName"), QStringLiteral("Print as  Glucose Series"), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Glucose Tolerance"));
    auto* left = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name"), this));
    tName = named(new QLineEdit(this), QStringLiteral("tName"));
    nameRow->addWidget(tName, 1);
    iFind = named(new QToolButton(this), QStringLiteral("iFind"));
    iFind->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    iFind->setToolTip(QStringLiteral("Find"));
    nameRow->addWidget(iFind);
    left->addLayout(nameRow);
    auto* between = new QGroupBox(QStringLiteral("Between Dates"), this);
    auto* betweenRow = new QHBoxLayout(between);
    dtFrom = named(new TypedDateBox(between), QStringLiteral("dtFrom"));
    dtTo = named(new TypedDateBox(between), QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        betweenRow->addWidget(d);
    }
    left->addWidget(between);
    gName = named(new FlexGrid(this), QStringLiteral("gName"));
    setHeadings(gName, {QStringLiteral("Date"), QStringLiteral("Name")}, {1100, 3000});
    left->addWidget(gName, 1);
    // No name label is asked for, so m_name stays null and showDetails skips the name; the list on
    // the left already shows it.
    layOut(left, false, {QStringLiteral("Run #"), QStringLiteral("Time"), QStringLiteral("Serum mmol/L")}, {1200, 900, 1500});

    connect(tName, &QLineEdit::textChanged, this, [this] { tName_Change(); });
    connect(iFind, &QToolButton::clicked, this, [this] { iFind_Click(); });
    // Enter after a name finds it, as the find button does.
    connect(tName, &QLineEdit::returnPressed, this, [this] { iFind_Click(); });
    connect(gName, &FlexGrid::clicked, this, [this] { gName_Click(); });
    trap(m_module, QStringLiteral("Form_Load"), [&] {
        // The search starts with the last 60 days: opened on 30 June, it runs from 1 May. The two
        // date boxes are not connected to a search, so a changed range counts from the next search
        // on.
        const QDate today = Clock::now().date();
        dtFrom->setDate(today.addDays(-60));
        dtTo->setDate(today);
        Set_Font(this, FONT());
    });
    // The screen opens to the name box: a name is what the user comes with.
    tName->setFocus();
}

// Searches while the user types, from five characters on: "Smit" does nothing, "Smith" searches,
// and each further change searches again. Spaces at the ends do not count, and a shorter text
// leaves the former list standing.
void frmGluByName::tName_Change()
{
    if (tName->text().trimmed().size() > 4)
        FillgName();
}

// An explicit request is content with two characters, so a short name such as "Ng" can be found
// here though typing alone does not start a search for it.
void frmGluByName::iFind_Click()
{
    if (tName->text().trimmed().size() > 1)
        FillgName();
}

void frmGluByName::FillgName()
{
    trap(m_module, QStringLiteral("FillgName"), [&] {
        ClearFGrid(gName);
        emptyResults();
        // Emptied first and set again only after the grid is filled, so that a failed search
        // leaves no old entries behind for gName_Click to open.
        m_days.clear();
        const QList<GlucoseNameDay> found = glucoseDaysByName(tName->text(), dtFrom->date(), dtTo->date());
        pb->setMaximum(int(found.size()));
        pb->setValue(0);
        pb->show();
        for (const GlucoseNameDay& d : found) {
            // The two-digit year is for display only. A click goes back to the entry in m_days,
            // which keeps the full date.
            gName->addItem(QStringList{d.runDate.toString(QStringLiteral("dd/MM/yy")), d.name});
            pb->setValue(pb->value() + 1);
        }
        m_days = found;
        FixG(gName);
        if (found.isEmpty())
            ShowNoneFound(gName);
        pb->hide();
    });
}

void frmGluByName::gName_Click()
{
    trap(m_module, QStringLiteral("gName_Click"), [&] {
        // Comes before the row check, so a click on the heading or on a none-found notice also
        // empties the results. frmGlucose checks the row first and keeps them.
        emptyResults();
        const int row = gName->row();
        if (row < 1 || m_days.isEmpty() || row > m_days.size())
            return;
        const GlucoseSet set = glucoseSetByName(m_days[row - 1]);
        // Without patient details the results are not listed either, so the grid stays empty and
        // there is nothing to print.
        if (!set.details) {
            iMsg(QStringLiteral("No details found"), vbExclamation);
            return;
        }
        showDetails(*set.details);
        for (const GlucoseResultRow& r : set.rows)
            g->addItem(QStringList{r.sampleId, r.taken, r.result});
        FixG(g);
    });
}

} // namespace qv

#include "moc_GlucoseScreens.cpp"
