/*
 * Registers quality control materials and charts their stored results over a chosen period.
 * frmBioChart takes a name and a chart, and clears its boxes once the material is registered.
 * frmQCparent holds the choices and opens a frcControl inside its MDI area for one chart and one
 * parameter. Each chart window keeps those two for life but asks the parent for discipline and
 * dates whenever it draws, so activation brings it up to date with the parent. Drawing fills the
 * list, figures, line and axes from one read, and the list then serves point selection and
 * removal.
 */
#include "review/screens/QualityControlScreens.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/BoxRules.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/TextWidths.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace review;

namespace QualityControlScreensFile {

// These names go to trap and writeOrTell with a procedure name, to say where a failure arose.
const QString kBioChart = QStringLiteral("frmBioChart");
const QString kParent = QStringLiteral("frmQCparent");
const QString kChart = QStringLiteral("frcControl");
const QString kChartCaption = QStringLiteral("Quorvane - Control Chart for");
// The figure 5 is written into the text while draw compares with kQcFewest, so a change to one
// needs a change to the other.
const QString kTooFew = QStringLiteral("Less than 5 Data points.\nUnable to draw graph");
// The chart window's height of 6810 twips.
constexpr int kChartHeight = 454;
// The width applies only when a window is opened; the height is set again at each activation, in
// Form_Activate.
constexpr int kChartWidth = 760;

// Auto-default is turned off because in a dialog Enter in a text box would otherwise press such a
// button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named(new TypedDateBox(parent), QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace QualityControlScreensFile

using namespace QualityControlScreensFile;

// ---- frmBioChart ----

frmBioChart::frmBioChart(QWidget* parent) : Screen(parent)
{
    setWindowTitle(kChartCaption);
    txtName = named(new QLineEdit(this), QStringLiteral("txtName"));
    txtName->setMaxLength(PatNameWidth);
    txtChart = named(new QLineEdit(this), QStringLiteral("txtChart"));
    // Until setDiscipline is called the prefix is that of m_dept's default, Bio, and the caption
    // names no discipline.
    lblType = named(new QLabel(qcPrefix(m_dept), this), QStringLiteral("lblType"));
    // The prefix and the typed chart make the chart number the feed keeps.
    txtChart->setMaxLength(ChartWidth - 3);
    WideEnoughFor(txtName, QString(30, QLatin1Char('W')));
    cmdSave = button(this, "cmdSave", QStringLiteral("Save"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"));
    setCancelButton(cmdCancel);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    form->addWidget(txtName, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Chart"), this), 1, 0);
    form->addWidget(lblType, 1, 1);
    form->addWidget(txtChart, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, &frmBioChart::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // A name or chart typed and not registered is work the screen asks about
    // on leaving (Exit, Escape, the close box): Yes registers it, No drops it,
    // Cancel stays. Opening and leaving writes nothing.
    m_typed = new EditRecord(this, QStringLiteral("The control material"));
    m_typed->watch(txtName, BoxRule::text(), QStringLiteral("Name"));
    m_typed->watch(txtChart, BoxRule::text(), QStringLiteral("Chart"));
    // The baseline is taken while both boxes are empty, so only later typing counts as
    // unregistered work. registerTyped takes it again after each registration.
    m_typed->loadAbsent();
    leaveGuard().watch(m_typed);
    // The answer matters here: registerTyped gives false when the registration was refused, so a
    // Yes on leaving is not mistaken for a stored material.
    leaveGuard().setSave([this] { return registerTyped(); });
}

// m_dept feeds both the label and the prefix registerTyped uses, so the two have to change
// together. Text already typed stays and would be registered under the new prefix.
void frmBioChart::setDiscipline(QcDept dept)
{
    setWindowTitle(kChartCaption + (dept == QcDept::Bio ? QStringLiteral(" Biochemistry") : QStringLiteral(" Coagulation")));
    m_dept = dept;
    lblType->setText(qcPrefix(m_dept));
}

void frmBioChart::cmdSave_Click()
{
    registerTyped();
}

bool frmBioChart::registerTyped()
{
    // Set to true only at the end of the Registered case. The returns below leave the lambda, not
    // this method, so each refusal comes out as false with the typed text still in the boxes for
    // correction.
    bool registered = false;
    trap(kBioChart, QStringLiteral("cmdSave_Click"), [&] {
        switch (registerControlMaterial(qcPrefix(m_dept), txtChart->text(), txtName->text())) {
        case QcRegistered::NoName:
            iMsg(QStringLiteral("Chart must have name"));
            return;
        case QcRegistered::NoChart:
            iMsg(QStringLiteral("You must have Chart"));
            return;
        case QcRegistered::Exists:
            iMsg(QStringLiteral("Chart already Exists!"));
            return;
        case QcRegistered::Registered:
            // The boxes are emptied before loadAbsent, so that the new baseline is the empty state
            // and leaving straight afterwards has nothing to ask about.
            txtName->clear();
            txtChart->clear();
            m_typed->loadAbsent();
            registered = true;
            return;
        }
    });
    return registered;
}

// ---- frmQCparent ----

frmQCparent::frmQCparent(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quality Control"));

    auto* bar = named(new QMenuBar(this), QStringLiteral("mnuBar"));
    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("mwindow"));
    mnew = window->addAction(QStringLiteral("&New Window"));
    mnew->setObjectName(QStringLiteral("mnew"));
    window->addSeparator();
    // The position in this array is the index marrange_Click switches on: 0 cascades, 1 stacks, 2
    // sets side by side and 3 lines up the minimised windows. Reordering the captions means
    // reordering those cases.
    const char* arrangements[] = {"&Cascade", "Arrange &Horizontal", "Arrange &Vertical", "Arrange &Icons"};
    for (int i = 0; i < 4; ++i) {
        marrange[i] = window->addAction(QString::fromLatin1(arrangements[i]));
        marrange[i]->setObjectName(QStringLiteral("marrange_%1").arg(i));
        connect(marrange[i], &QAction::triggered, this, [this, i] { marrange_Click(i); });
    }
    mexit = bar->addAction(QStringLiteral("E&xit"));
    mexit->setObjectName(QStringLiteral("mexit"));

    auto* discipline = new QGroupBox(QStringLiteral("Discipline"), this);
    optBio = named(new QRadioButton(QStringLiteral("Biochemistry"), discipline), QStringLiteral("optBio"));
    optCoag = named(new QRadioButton(QStringLiteral("Coagulation"), discipline), QStringLiteral("optCoag"));
    // Checking the option in code sends no clicked signal, so the parameter list is still empty
    // after construction. It is filled by a click on an option or by chooseDiscipline.
    optBio->setChecked(true);
    auto* disciplineRow = new QHBoxLayout(discipline);
    disciplineRow->addWidget(optBio);
    disciplineRow->addWidget(optCoag);

    lstpara = named(new QComboBox(this), QStringLiteral("lstpara"));
    lstpara->setMinimumContentsLength(24);
    tname = named(new QLineEdit(this), QStringLiteral("tname"));
    tname->setMaxLength(ChartWidth);
    WideEnoughFor(tname, QString(14, QLatin1Char('W')));
    calFromDate = datePicker(this, "calFromDate");
    calToDate = datePicker(this, "calToDate");

    auto* choice = new QGridLayout;
    choice->addWidget(new QLabel(QStringLiteral("Parameter"), this), 0, 0);
    choice->addWidget(lstpara, 1, 0);
    choice->addWidget(new QLabel(QStringLiteral("Chart"), this), 0, 1);
    choice->addWidget(tname, 1, 1);
    choice->addWidget(new QLabel(QStringLiteral("Date From"), this), 0, 2);
    choice->addWidget(calFromDate, 1, 2);
    choice->addWidget(new QLabel(QStringLiteral("Date to"), this), 0, 3);
    choice->addWidget(calToDate, 1, 3);
    auto* head = new QHBoxLayout;
    head->addWidget(discipline);
    head->addLayout(choice);
    head->addStretch();

    mdi = named(new QMdiArea(this), QStringLiteral("mdi"));
    mdi->setMinimumSize(800, 480);

    auto* top = new QVBoxLayout(this);
    top->setMenuBar(bar);
    top->addLayout(head);
    top->addWidget(mdi, 1);
    resize(1100, 700);

    const QDate today = Clock::now().date();
    calToDate->setDate(today);
    calFromDate->setDate(today.addDays(-7));

    connect(optBio, &QRadioButton::clicked, this, &frmQCparent::optBio_Click);
    connect(optCoag, &QRadioButton::clicked, this, &frmQCparent::optCoag_Click);
    // The activated signal comes only from the user's choice, and also when the same parameter is
    // chosen again, which opens a further window for it.
    connect(lstpara, qOverload<int>(&QComboBox::activated), this, [this](int) { lstpara_Click(); });
    connect(mnew, &QAction::triggered, this, &frmQCparent::mnew_Click);
    connect(mexit, &QAction::triggered, this, [this] { unload(); });
    // A chart window draws each time it becomes the active one.
    connect(mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        // The area passes null when no subwindow is active any more, for instance after the last
        // one closes.
        if (sub)
            if (auto* chart = qobject_cast<frcControl*>(sub->widget()))
                chart->activate();
    });
}

// Goes through unload, as the Exit menu entry does, so both ways out behave alike.
void frmQCparent::reject()
{
    unload();
}

// Read from the option at each call and not stored. Charts ask again for every drawing and
// removal, so switching the option affects windows that are already open.
QcDept frmQCparent::department() const
{
    return optBio->isChecked() ? QcDept::Bio : QcDept::Coag;
}

// A window can still be in the area's list after its chart has been unloaded, so those are left
// out.
QList<frcControl*> frmQCparent::chartWindows() const
{
    QList<frcControl*> out;
    for (QMdiSubWindow* sub : mdi->subWindowList())
        if (auto* chart = qobject_cast<frcControl*>(sub->widget()); chart && !chart->isUnloaded())
            out << chart;
    return out;
}

// Choosing a discipline also puts the period back to the last seven days, so dates picked before
// the discipline are lost.
void frmQCparent::fillParameters(QcDept dept)
{
    trap(kParent, dept == QcDept::Bio ? QStringLiteral("Fill_Bio") : QStringLiteral("Fill_Coag"), [&] {
        const QSignalBlocker block(lstpara);
        lstpara->clear();
        lstpara->addItems(qcParameters(dept));
        // Adding items to an empty combo box selects the first one. Clearing the choice leaves
        // currentText empty, so mnew_Click refuses until the user picks a parameter of this
        // discipline.
        lstpara->setCurrentIndex(-1);
        const QDate today = Clock::now().date();
        calToDate->setDate(today);
        calFromDate->setDate(today.addDays(-7));
    });
}

// A real click is needed, since setChecked would not send the clicked signal that leads to
// fillParameters. The click is sent even when the option is already checked, so the list is filled
// for Bio too.
void frmQCparent::chooseDiscipline(QcDept dept)
{
    (dept == QcDept::Bio ? optBio : optCoag)->click();
}

void frmQCparent::optBio_Click()
{
    fillParameters(QcDept::Bio);
}

void frmQCparent::optCoag_Click()
{
    fillParameters(QcDept::Coag);
}

// With no chart typed this does nothing and says nothing, because picking the parameter first is a
// normal order of work; mnew_Click is where the missing value is reported.
void frmQCparent::lstpara_Click()
{
    if (!tname->text().trimmed().isEmpty() && !lstpara->currentText().isEmpty())
        openChartWindow();
}

void frmQCparent::mnew_Click()
{
    if (lstpara->currentText().isEmpty() || tname->text().trimmed().isEmpty()) {
        iMsg(QStringLiteral("Both Analyte and Chart number needed."), vbExclamation);
        return;
    }
    openChartWindow();
}

void frmQCparent::openChartWindow()
{
    // The chart and parameter are copied in, so later changes to the boxes do not alter an open
    // window. The parent passed here is only the source of discipline and dates; the widget
    // belongs to the subwindow made next.
    auto* chart = new frcControl(this, tname->text().trimmed(), lstpara->currentText());
    QMdiSubWindow* sub = mdi->addSubWindow(chart);
    // Closing the frame deletes it together with the chart inside, which is why the chart is
    // followed through a QPointer from here on.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(kChartWidth, kChartHeight);
    // Showing the window may activate it already, which draws it (and may
    // close it again); it is drawn once either way.
    const QPointer<frcControl> shown(chart);
    sub->show();
    // Deletion on close is deferred, so the pointer can still be set for a chart that has already
    // closed itself for want of data; isUnloaded catches that case. An activation count of zero
    // means show has not led to a drawing.
    if (shown && !shown->isUnloaded() && shown->activationCount() == 0) {
        if (mdi->activeSubWindow() != sub)
            mdi->setActiveSubWindow(sub);
        // Making the subwindow active may have drawn or closed the chart through
        // subWindowActivated, so the test is made afresh. If the subwindow was already active no
        // signal comes, and the chart is activated directly.
        if (shown && !shown->isUnloaded() && shown->activationCount() == 0)
            shown->activate();
    }
}

void frmQCparent::marrange_Click(int index)
{
    const QList<QMdiSubWindow*> windows = mdi->subWindowList();
    QList<QMdiSubWindow*> open, icons;
    // Minimised windows are set apart: the tiling cases leave them alone, and only the last case
    // moves them.
    for (QMdiSubWindow* w : windows)
        (w->isMinimized() ? icons : open) << w;
    const QSize room = mdi->viewport()->size();
    switch (index) {
    case 0:
        mdi->cascadeSubWindows();
        return;
    case 1: // one above the other, each the area's width
    case 2: // side by side, each the area's height
        // Positions are multiplied before dividing, so rounding does not add up. In an area 800
        // wide with three open windows, side by side gives a width of 266 each at 0, 266 and 533.
        // With none open the loop does not run and nothing is divided by zero.
        for (qsizetype i = 0; i < open.size(); ++i) {
            const int n = int(open.size());
            const QRect r = index == 1 ? QRect(0, int(i) * room.height() / n, room.width(), room.height() / n)
                                       : QRect(int(i) * room.width() / n, 0, room.width() / n, room.height());
            // A maximised window has to be restored first, or it would not take up the tile as a
            // normal window.
            open[i]->showNormal();
            open[i]->setGeometry(r);
        }
        return;
    default: // the minimised windows in a row along the foot
        int x = 0;
        // Each window starts where the one before it ended. There is no second row, so a long line
        // runs past the right edge.
        for (QMdiSubWindow* w : icons) {
            w->move(x, room.height() - w->height());
            x += w->width();
        }
        return;
    }
}

// ---- frcControl ----

frcControl::frcControl(frmQCparent* parent, const QString& chart, const QString& parameter)
    : Screen(nullptr), m_parent(parent), m_chart(chart), m_parameter(parameter)
{
    // The base is built with no parent widget; m_parent is a guarded pointer that becomes null if
    // the parent screen is destroyed, and draw and cmdRemove_Click test it before use.
    setDeleteOnUnload(true);
    nameFromClass();
    setWindowTitle(chart + QStringLiteral(" - ") + parameter);

    lblName = named(new QLabel(chart, this), QStringLiteral("lblName"));
    auto* c = new QChart;
    c->legend()->hide();
    c->setTitle(parameter);
    series = new QLineSeries(c);
    series->setPointsVisible(true);
    c->addSeries(series);
    axisX = new QValueAxis(c);
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisY = new QValueAxis(c);
    // No series is attached to this axis. It only repeats the left scale on the right, so draw
    // must give both the same range.
    axisY2 = new QValueAxis(c);
    c->addAxis(axisX, Qt::AlignBottom);
    c->addAxis(axisY, Qt::AlignLeft);
    c->addAxis(axisY2, Qt::AlignRight);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    mscGraph = named(new QChartView(c, this), QStringLiteral("mscGraph"));
    mscGraph->setRenderHint(QPainter::Antialiasing);
    mscGraph->setMinimumSize(420, 260);
    lstResults = named(new QListWidget(this), QStringLiteral("lstResults"));
    lstResults->setMinimumWidth(220);
    lblStats = named(new QLabel(this), QStringLiteral("lblStats"));
    cmdRemove = button(this, "cmdRemove", QStringLiteral("&Remove"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("Exit"));
    setCancelButton(cmdCancel);

    auto* middle = new QHBoxLayout;
    middle->addWidget(mscGraph, 1);
    middle->addWidget(lstResults);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStats, 1);
    buttons->addWidget(cmdRemove);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(lblName);
    top->addLayout(middle, 1);
    top->addLayout(buttons);

    // The signal carries the clicked position in axis values, where x is the run number. Rounding
    // takes a click slightly off the point to the nearest run: 3.2 becomes 3.
    connect(series, &QLineSeries::clicked, this, [this](const QPointF& at) {
        mscGraph_PointSelected(int(std::lround(at.x())));
    });
    connect(cmdRemove, &QPushButton::clicked, this, &frcControl::cmdRemove_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frcControl::cmdPrint_Click);
    // Exit uses closeWindow and not unload, so that the surrounding subwindow frame goes as well.
    connect(cmdCancel, &QPushButton::clicked, this, &frcControl::closeWindow);
}

// Each activation restores the standard height and keeps the width the user has set. Maximised and
// minimised frames are left as they are, since their size is not the user's normal one.
void frcControl::Form_Activate()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized() && !sub->isMinimized())
        sub->resize(sub->width(), kChartHeight);
    draw();
}

// Inside the MDI area the frame is closed, taking the chart with it; a chart without a frame
// unloads itself.
void frcControl::closeWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        unload();
}

void frcControl::draw()
{
    // A message box closing over the window activates it again: the drawing
    // under way is not begun a second time.
    if (m_drawing || !m_parent || isUnloaded())
        return;
    // The flag falls back to false on every way out, including an exception. It is still set while
    // closeWindow runs below, so closing cannot begin another drawing.
    const QScopedValueRollback<bool> drawing(m_drawing, true);
    const QcDept dept = m_parent->department();
    bool tooFew = false;
    bool drawn = false;
    trap(kChart, dept == QcDept::Bio ? QStringLiteral("drawgrafbio") : QStringLiteral("drawgrafCoag"), [&] {
        const QcRun run = readControlRun(dept, m_chart, m_parameter, m_parent->calFromDate->date(),
                                         m_parent->calToDate->date());
        // The three early returns leave only the lambda. They set tooFew so that the window is
        // closed after trap has ended, once the message has been read.
        if (run.samples == 0) {
            iMsg(QStringLiteral("No data."), vbInformation);
            tooFew = true;
            return;
        }
        if (run.samples < kQcFewest) {
            iMsg(kTooFew, vbInformation);
            tooFew = true;
            return;
        }
        lstResults->clear();
        QList<float> values;
        for (const QcPoint& p : run.points) {
            // A result that is not a number still gets its line in the list but adds no value, so
            // it takes no part in the figures or the graph.
            if (const std::optional<float> v = qcValue(p.result))
                values << *v;
            // Newest first: each point goes on top of the list.
            auto* item = new QListWidgetItem(p.listLine());
            // The sample number and the result as read travel with the line. cmdRemove_Click uses
            // both to name what is to be removed, and mscGraph_PointSelected uses the result to
            // tell numbers from words.
            item->setData(Qt::UserRole, p.sampleId);
            item->setData(Qt::UserRole + 1, p.result);
            lstResults->insertItem(0, item);
        }
        // Checked a second time because words do not count as points: taking the message's limit
        // of 5, six samples of which two are words pass the first test but leave four values here.
        if (values.size() < kQcFewest) {
            iMsg(kTooFew, vbInformation);
            tooFew = true;
            return;
        }
        const QcStats stats = qcStatistics(values);
        lblStats->setText(qcStatsText(stats));
        QList<QPointF> points;
        // Points are numbered from 1 without gaps, over the numeric results only.
        // mscGraph_PointSelected relies on this numbering.
        for (qsizetype i = 0; i < values.size(); ++i)
            points << QPointF(double(i + 1), double(values[i]));
        series->replace(points);
        axisX->setRange(1, double(values.size()));
        // One label per run, standing at its run: the axis counts runs, and
        // ticks spread evenly over the range would fall between them. A long
        // period labels every few runs, still each at its run.
        const int runs = int(values.size());
        axisX->setTickType(QValueAxis::TicksDynamic);
        axisX->setTickAnchor(1);
        // This rounds runs / 20 up, which keeps the labels to 20 at most. 20 runs give 39 / 20 =
        // 1, a label at each run; 21 runs give 40 / 20 = 2, with labels at 1, 3, 5 and on to 21.
        axisX->setTickInterval(std::max(1, (runs + 19) / 20));
        const QcAxis axis = qcAxis(dept, stats);
        axisY->setRange(axis.minimum, axis.maximum);
        axisY2->setRange(axis.minimum, axis.maximum);
        // Set last, so a failure at any step above leaves it false and the figures and line are
        // cleared below.
        drawn = true;
    });
    if (tooFew) {
        closeWindow();
        return;
    }
    // A drawing that failed half-way shows no figures or points of the drawing
    // before it, which were of other runs.
    if (!drawn) {
        lblStats->clear();
        series->clear();
    }
}

void frcControl::mscGraph_PointSelected(int pointNumber)
{
    // The points are the listed results that are numbers, from the list's
    // oldest line up; a word is listed but is no point.
    int point = 0;
    // The list is newest first, so the walk goes from the bottom row up, and the counter rises
    // only when qcValue accepts the result. With rows 5.1, a word, 4.9 and 5.0 from the top, point
    // 1 is 5.0, point 2 is 4.9 and point 3 is 5.1. A number with no matching row leaves the
    // selection unchanged.
    for (int row = lstResults->count() - 1; row >= 0; --row)
        if (qcValue(lstResults->item(row)->data(Qt::UserRole + 1).toString()) && ++point == pointNumber) {
            lstResults->setCurrentRow(row);
            return;
        }
}

void frcControl::cmdRemove_Click()
{
    QListWidgetItem* item = lstResults->currentItem();
    // A list can have a current row that is not selected; removal needs a line the user can see is
    // chosen. Without the parent there is no discipline to remove under.
    if (!item || !item->isSelected() || !m_parent)
        return;
    trap(kChart, QStringLiteral("cmdRemove_Click"), [&] {
        const QcDept dept = m_parent->department();
        const qint64 sample = item->data(Qt::UserRole).toLongLong();
        // Asked before the confirmation, so the user is not invited to confirm a removal that will
        // be refused. It keeps ordinary patients' results out of reach of this button.
        if (!isControlMaterial(dept, m_chart)) {
            iMsg(QStringLiteral("Only the results of a registered control material can be removed."), vbExclamation);
            return;
        }
        if (iMsg(QStringLiteral("Remove the %1 result of sample %2?").arg(m_parameter).arg(sample), vbYesNo + vbQuestion)
            != vbYes)
            return;
        // Starts as the outcome that causes no redraw, until removeControlResult gives its own
        // answer.
        QcRemoved removed = QcRemoved::NotAMaterial;
        if (!writeOrTell(kChart, QStringLiteral("cmdRemove_Click"), cmdRemove->text(), [&] {
                removed = removeControlResult(dept, m_chart, m_parameter, sample,
                                              item->data(Qt::UserRole + 1).toString());
            }))
            return;
        if (removed == QcRemoved::ChangedElsewhere)
            iMsg(QStringLiteral("The %1 result of sample %2 was changed at another workstation after the chart was "
                                "drawn. Nothing was removed.")
                     .arg(m_parameter)
                     .arg(sample),
                 vbExclamation);
        // The chart is redrawn after a removal and also when the result was changed elsewhere, so
        // the current data is shown. If a removal leaves fewer than kQcFewest results, draw gives
        // its message and closes the window.
        if (removed != QcRemoved::NotAMaterial)
            draw();
    });
}

void frcControl::cmdPrint_Click()
{
    trap(kChart, QStringLiteral("cmdPrint_Click"), [&] {
        // The picture is of the whole chart window as it stands, with the list, figures and
        // buttons, not of the graph alone.
        const QImage picture = grab().toImage();
        LinePrinter& p = Printer().newDocument();
        // The window's picture, no wider than the page.
        const double twips = picture.width() * 15.0;
        // At 15 twips to the pixel a picture 760 wide and 454 high measures 11400 twips across. On
        // a page 10000 wide it is cut to 10000, and the height follows in proportion, 10000 * 454
        // / 760, about 5974. A picture narrower than the page is not enlarged.
        const double width = std::min(twips, p.scaleWidth());
        p.print(QStringLiteral(" "));
        p.paintPicture(picture, 0, 0, width, width * picture.height() / picture.width());
        p.endDoc();
    });
}

} // namespace qv

#include "moc_QualityControlScreens.cpp"
