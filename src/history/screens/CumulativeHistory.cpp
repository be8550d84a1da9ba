/*
 * Shows a patient's results over time as a grid, one column per sample and one row per test, with
 * a chart of one test, printing and export. setPatient must come before Form_Activate, which runs
 * FillSequence and then FillCombos. FillSequence has fillSamples and fillRows supply the data and
 * paintGrid copy it from m_grid to the visible grid. The plot dates and the chart are taken from
 * m_grid too, not from the texts on show. The chart box keeps its points in twips and reports the
 * pointer in the same unit.
 */
#include "history/screens/CumulativeHistory.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {

// Painting the chart divides by this, and the pointer's position is multiplied by it.
constexpr int kTwips = FlexGrid::TwipsPerPixel;

// The parent owns the widget, and the object name lets findChild or a style sheet pick it out.
QLabel* label(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// The background comes first, the text colour second. Implausibly high and low values share one
// pair, and a flag without a case gets black on white.
std::pair<QColor, QColor> flagColours(history::CumulativeFlag flag)
{
    auto stored = [](const QString& option) { return StoredColour::fromText(option).toQColor(); };
    switch (flag) {
    case history::CumulativeFlag::AbovePlausible:
    case history::CumulativeFlag::BelowPlausible: return {stored(PLASBACK()), stored(PLASFORE())};
    case history::CumulativeFlag::High: return {stored(HIGHBACK()), stored(HIGHFORE())};
    case history::CumulativeFlag::Low: return {stored(LOWBACK()), stored(LOWFORE())};
    default: return {Qt::white, Qt::black};
    }
}

// ------------------------------------------------------------------ chart box

CumulativeChartBox::CumulativeChartBox(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events come only while a button is held, and the chart tips would not
    // follow the pointer.
    setMouseTracking(true);
    setMinimumSize(400, 160);
    // The white palette colour is painted only because the widget fills its own background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// The width buildChart lays the points out in: at 15 twips to a pixel, 400 pixels would give 6000.
int CumulativeChartBox::widthTwips() const
{
    return width() * kTwips;
}

int CumulativeChartBox::heightTwips() const
{
    return height() * kTwips;
}

// update() only queues a repaint; the drawing is left to paintEvent.
void CumulativeChartBox::setTable(const ChartTable& t)
{
    m_table = t;
    update();
}

void CumulativeChartBox::clearChart()
{
    m_table = ChartTable();
    update();
}

void CumulativeChartBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_table.drawn())
        return;
    auto at = [](int x, int y) { return QPointF(double(x) / kTwips, double(y) / kTwips); };
    const QColor blue(0, 0, 255);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(blue);
    const auto& pts = m_table.points;
    auto mark = [&](const QPointF& c) {
        p.drawEllipse(c, 30.0 / kTwips, 30.0 / kTwips);
        p.drawRect(QRectF(c.x() - 1.0, c.y() - 1.0, 2.0, 2.0));
    };
    // The points from the newest to the oldest, each joined to the one
    // before; a day without a point is passed over (a value of 0 is a point).
    std::optional<QPointF> current;
    // The index runs from days down to 0 inclusive, so a drawn table of 30 days must hold 31
    // points.
    for (int i = m_table.days; i >= 0; --i) {
        if (pts[i].date.isEmpty())
            continue;
        const QPointF next = at(pts[i].x, pts[i].y);
        if (current)
            p.drawLine(*current, next);
        mark(next);
        current = next;
    }
    p.setPen(Qt::black);
    // The middle line follows the present height of the box, not the values in the table.
    p.drawLine(QPointF(0, height() / 2.0), QPointF(width(), height() / 2.0));
}

void CumulativeChartBox::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    // Sent in twips, the unit of the table's points, so that nearestPoint can compare the two
    // directly.
    emit pointerMoved(int(pos.x() * kTwips), int(pos.y() * kTwips));
    QWidget::mouseMoveEvent(e);
}

// ------------------------------------------------------------------ frame

CumulativeHistory::CumulativeHistory(QWidget* parent) : Screen(parent)
{
    auto* top = new QVBoxLayout(this);

    auto* patientRow = new QHBoxLayout;
    lblName = label(this, QStringLiteral("lblName"));
    lblDoB = label(this, QStringLiteral("lblDoB"));
    lblChart = label(this, QStringLiteral("lblChart"));
    lblSex = label(this, QStringLiteral("lblSex"));
    lblAandE = label(this, QStringLiteral("lblAandE"));
    Tn = label(this, QStringLiteral("Tn"), QStringLiteral("0"));
    // A hidden label that holds the site as text, "0" until setPatient is called.
    Tn->hide();
    int n = 1;
    for (auto [caption, l] : {std::pair{QStringLiteral("Name"), lblName}, std::pair{QStringLiteral("DoB"), lblDoB},
                              std::pair{QStringLiteral("Chart"), lblChart}, std::pair{QStringLiteral("Sex"), lblSex},
                              std::pair{QStringLiteral("A and E"), lblAandE}}) {
        auto* c = label(this, QStringLiteral("Label%1").arg(n++), caption);
        patientRow->addWidget(c);
        patientRow->addWidget(l);
        c->installEventFilter(this);
        l->installEventFilter(this);
    }
    patientRow->addStretch();
    top->addLayout(patientRow);

    auto* choiceRow = new QHBoxLayout;
    cmbResultCount = new QComboBox(this);
    cmbResultCount->setObjectName(QStringLiteral("cmbResultCount"));
    cmbResultCount->setEditable(true);
    cmbResultCount->addItems({QStringLiteral("First 5"), QStringLiteral("First 10"), QStringLiteral("First 20"),
                              QStringLiteral("First 50"), QStringLiteral("ALL")});
    cmbResultCount->setEditText(QStringLiteral("All"));
    chkChartNumber = new QCheckBox(QStringLiteral("Ignore chart number"), this);
    chkChartNumber->setObjectName(QStringLiteral("chkChartNumber"));
    dtFrom = new TypedDateBox(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtTo = new TypedDateBox(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Read once, so that both dates rest on the same day: on 30/09/2026 the range starts on
    // 02/07/2026.
    const QDate today = Clock::now().date();
    dtFrom->setDate(today.addDays(-90));
    dtTo->setDate(today);
    cmdRefresh = button(this, QStringLiteral("cmdRefresh"), QStringLiteral("Refresh"));
    choiceRow->addWidget(cmbResultCount);
    choiceRow->addWidget(chkChartNumber);
    choiceRow->addWidget(dtFrom);
    choiceRow->addWidget(dtTo);
    choiceRow->addWidget(cmdRefresh);
    choiceRow->addStretch();
    top->addLayout(choiceRow);

    // A hidden list kept beside the grid and left out of the layout; its five columns take the
    // five texts FillgDemRows adds per sample.
    gDem = new FlexGrid(this);
    gDem->setObjectName(QStringLiteral("gDem"));
    gDem->setCols(5);
    gDem->setFixedCols(0);
    gDem->hide();

    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    // Row 0 is for the NV mark and rows 1 to 3 for the captions below; paintGrid puts the tests
    // from row 4 on.
    g->setRows(4);
    g->setCols(3);
    g->setFixedRows(4);
    g->setFixedCols(3);
    // Zero width hides the test code that paintGrid writes in this column.
    g->setColWidth(0, 0);
    g->setColWidth(1, 1600);
    g->setTextMatrix(1, 1, QStringLiteral("SAMPLE ID"));
    g->setTextMatrix(2, 1, QStringLiteral("SAMPLE DATE"));
    g->setTextMatrix(3, 1, QStringLiteral("RUN DATE"));
    g->installEventFilter(this);
    top->addWidget(g, 1);

    pnlFetching = new QProgressBar(this);
    pnlFetching->setObjectName(QStringLiteral("pnlFetching"));
    pnlFetching->setRange(0, 100);
    pnlFetching->setFormat(QStringLiteral("Fetching %p%"));
    top->addWidget(pnlFetching);

    auto* legendRow = new QHBoxLayout;
    fraHL = new QGroupBox(QStringLiteral("Abnormal Results are shown "), this);
    fraHL->setObjectName(QStringLiteral("fraHL"));
    auto* hl = new QHBoxLayout(fraHL);
    auto* high = label(fraHL, QStringLiteral("lblHigh"), QStringLiteral("HIGH"));
    high->setStyleSheet(QStringLiteral("background: red; color: yellow;"));
    auto* low = label(fraHL, QStringLiteral("lblLow"), QStringLiteral("LOW"));
    low->setStyleSheet(QStringLiteral("background: blue; color: yellow;"));
    hl->addWidget(high);
    hl->addWidget(low);
    fraHL->hide();
    Lbl1 = label(this, QStringLiteral("Lbl1"), QStringLiteral("Amended  Results are underline"));
    legendRow->addWidget(fraHL);
    legendRow->addWidget(Lbl1);
    legendRow->addStretch();
    top->addLayout(legendRow);

    auto* lower = new QHBoxLayout;
    Frame1 = new QGroupBox(QStringLiteral("Plot between"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QGridLayout(Frame1);
    cmbPlotFrom = new QComboBox(Frame1);
    cmbPlotFrom->setObjectName(QStringLiteral("cmbPlotFrom"));
    cmbPlotTo = new QComboBox(Frame1);
    cmbPlotTo->setObjectName(QStringLiteral("cmbPlotTo"));
    for (QComboBox* c : {cmbPlotFrom, cmbPlotTo}) {
        // The lists are still empty, so the width is reserved for a date of 11 characters instead
        // of being taken from the contents.
        c->setMinimumContentsLength(QStringLiteral("30/Sep/2026").size());
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    // Only listed dates can be chosen: every key is discarded.
    cmbPlotFrom->installEventFilter(this);
    cmbPlotTo->installEventFilter(this);
    cmdGo = button(Frame1, QStringLiteral("cmdGo"), QStringLiteral("Start"));
    f1->addWidget(cmbPlotFrom, 0, 0);
    f1->addWidget(cmbPlotTo, 1, 0);
    f1->addWidget(cmdGo, 2, 0);
    lower->addWidget(Frame1);

    auto* chartCol = new QGridLayout;
    pb = new CumulativeChartBox(this);
    pb->setObjectName(QStringLiteral("pb"));
    lblMaxVal = label(this, QStringLiteral("lblMaxVal"));
    lblMeanVal = label(this, QStringLiteral("lblMeanVal"));
    lblTest = label(this, QStringLiteral("lblTest"));
    chartCol->addWidget(lblMaxVal, 0, 0, Qt::AlignTop);
    chartCol->addWidget(lblMeanVal, 1, 0);
    chartCol->addWidget(pb, 0, 1, 3, 1);
    chartCol->addWidget(lblTest, 3, 1, Qt::AlignHCenter);
    lower->addLayout(chartCol, 1);

    Frame2 = new QGroupBox(QStringLiteral("Print Cumulative Report"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QGridLayout(Frame2);
    cmdPrint = button(Frame2, QStringLiteral("cmdPrint"), QStringLiteral("Print"));
    cmbPrinter = new QComboBox(Frame2);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    udPrevious = new QSpinBox(Frame2);
    udPrevious->setObjectName(QStringLiteral("udPrevious"));
    // Nothing can be chosen until a fill sets the range from previousCount.
    udPrevious->setRange(0, 0);
    lblPrevious = label(Frame2, QStringLiteral("lblPrevious"), QStringLiteral("0"));
    f2->addWidget(label(Frame2, QStringLiteral("lblUsePrinter"), QStringLiteral("Use Printer")), 0, 0);
    f2->addWidget(cmbPrinter, 0, 1);
    f2->addWidget(label(Frame2, QStringLiteral("lblCurrentAndPrevious"), QStringLiteral("Current and Previous")), 1,
                  0);
    f2->addWidget(lblPrevious, 1, 1);
    f2->addWidget(udPrevious, 1, 2);
    f2->addWidget(cmdPrint, 2, 0, 1, 3);
    lower->addWidget(Frame2);
    top->addLayout(lower);

    auto* bottom = new QHBoxLayout;
    PBar = new QProgressBar(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setTextVisible(false);
    cmdExcel = button(this, QStringLiteral("cmdExcel"), QStringLiteral("Export"));
    lblExcelInfo = label(this, QStringLiteral("lblExcelInfo"), QStringLiteral("Exporting..."));
    lblExcelInfo->hide();
    bcancel = button(this, QStringLiteral("bcancel"), QStringLiteral("Exit"));
    bottom->addWidget(PBar, 1);
    bottom->addWidget(lblExcelInfo);
    bottom->addWidget(cmdExcel);
    bottom->addWidget(bcancel);
    top->addLayout(bottom);

    setCancelButton(bcancel);
    enableInactivityClose(PBar);
    resize(1100, 760);

    // The signals are connected last, so the count text and the dates set above start no fill.
    connect(cmbResultCount, &QComboBox::editTextChanged, this, [this] { cmbResultCount_Change(); });
    connect(chkChartNumber, &QCheckBox::clicked, this, [this] { chkChartNumber_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { DrawChart(); });
    connect(g, &FlexGrid::clicked, this, [this] { DrawChart(); });
    connect(g, &FlexGrid::mouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers) {
        // A right click brings the column under the pointer to 1500 twips, the width paintGrid
        // gives a sample.
        if (b == Qt::RightButton && g->mouseCol() >= 0)
            g->setColWidth(g->mouseCol(), 1500);
    });
    connect(g, &FlexGrid::mouseMoved, this, [this] { resetInactivity(); });
    connect(pb, &CumulativeChartBox::pointerMoved, this, [this](int x, int y) { pb_MouseMove(x, y); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(bcancel, &QPushButton::clicked, this, [this] { unload(); });
}

// Returning true drops the key before the combo box sees it, so neither typing nor the arrow keys
// change the chosen date. Other events, those of the labels and the grid among them, go on to
// Screen.
bool CumulativeHistory::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == cmbPlotFrom || watched == cmbPlotTo) &&
        (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        return true;
    }
    return Screen::eventFilter(watched, e);
}

// Stores and shows the patient but fills no grid; that is left to the activation. The key is built
// anew, so nothing of an earlier patient stays in it.
void CumulativeHistory::setPatient(const QString& chart, const QString& name, const QString& dob, const QString& sex,
                                   const QString& aandE, const QString& tn)
{
    // A blank tn stands for site "0", so neither siteOfTn nor the hidden label gets a blank text.
    const QString site = tn.trimmed().isEmpty() ? QStringLiteral("0") : tn;
    m_patient = CumulativeKey{};
    m_patient.chart = chart;
    m_patient.name = name;
    m_patient.dob = dob;
    m_patient.sex = sex;
    m_patient.aandE = aandE;
    m_patient.site = siteOfTn(site);
    lblChart->setText(chart);
    lblName->setText(name);
    lblDoB->setText(dob);
    lblSex->setText(sex);
    lblAandE->setText(aandE);
    Tn->setText(site);
}

// The tick is read at the moment of the call, so a key fetched before the user changes the box
// keeps the old choice.
CumulativeKey CumulativeHistory::patient() const
{
    CumulativeKey p = m_patient;
    p.ignoreChart = chkChartNumber->isChecked();
    return p;
}

// Takes the sex recorded with the first sample in place of the one handed to setPatient. Call it
// once m_grid has its samples: before that the sex is empty.
CumulativeKey CumulativeHistory::patientBySample() const
{
    CumulativeKey p = patient();
    p.sex = m_grid.samples.isEmpty() ? QString() : m_grid.samples.first().sex;
    return p;
}

void CumulativeHistory::Form_Activate()
{
    trap(moduleName(), QStringLiteral("Form_Activate"), [&] {
        // The tick must be settled before the fill, because patient() reads it. setChecked does
        // not emit clicked, the one signal connected, so setting it here starts no extra fill.
        if (GetOptionSetting(QStringLiteral("EnableiPMSChart"), QStringLiteral("0")).trimmed() !=
            QLatin1String("0")) {
            chkChartNumber->setChecked(true);
        } else {
            chkChartNumber->setChecked(false);
            // Without a chart number the box is disabled and stays unticked.
            chkChartNumber->setEnabled(!m_patient.chart.trimmed().isEmpty());
        }
        beforeActivationFill();
        pnlFetching->hide();
        // A hidden widget is not painted, so writing the cells causes no repaints. With more than
        // eight sample columns setFetchingProgress may show the grid before the fill ends.
        g->hide();
        FillSequence();
        g->show();
        pnlFetching->show();
        // The plot dates are read from m_grid, so this has to follow the fill.
        FillCombos();
        // The countdown starts afresh at the user's limit (0: none).
        enableInactivityClose(PBar);
    });
}

// Brings the grid, the hidden list and the previous-results counter back to the state without
// samples together, so that none of them keeps figures the others have lost.
void CumulativeHistory::clearSampleColumns()
{
    m_grid = CumulativeGrid();
    g->setRows(4);
    g->setCols(firstSampleColumn());
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(0, c, QString());
    g->setRow(0);
    g->setCol(0);
    gDem->setRows(1);
    const PreviousCount pc = previousCount(0);
    udPrevious->setRange(0, pc.maximum);
    udPrevious->setValue(pc.shown);
    m_previousShown = pc.shown;
    lblPrevious->setText(QString::number(pc.shown));
}

// A new grid drops the rows, NV marks and legend of the former fill. An empty list returns false
// and leaves m_grid untouched; it is FillSequence that clears it when fillSamples reports false.
bool CumulativeHistory::startGrid(const QList<CumulativeSample>& samples)
{
    if (samples.isEmpty())
        return false;
    m_grid = CumulativeGrid();
    m_grid.samples = samples;
    return true;
}

void CumulativeHistory::FillSequence()
{
    // An empty count text fills nothing and leaves the grid as it is; so does
    // an unknown one, except on a member where such a text gives no samples.
    const QString count = cmbResultCount->currentText().trimmed();
    // The count box can be typed in, so half-written texts such as "Fir" arrive here too, and one
    // resultCountLimit does not know leaves the results on show.
    if (count.isEmpty() || (!resultCountLimit(count) && !unknownCountShowsNoSamples()))
        return;
    // A range the refresh refuses fills nothing either (the activation after
    // its message comes here): the grid stays as it was.
    if (checksDateOrder() && !dtFrom->isHidden() && dtFrom->date() > dtTo->date())
        return;
    trap(moduleName(), QStringLiteral("FillSequence"), [&] {
        const bool found = fillSamples(count);
        if (!found) {
            // A fill that finds nothing must not leave another range's samples on show.
            clearSampleColumns();
            return;
        }
        // The order matters: the samples are in place by now, fillRows adds the tests to them, and
        // paintGrid comes last because it copies the finished rows.
        FillgDemRows();
        FillResultGrid();
        fillRows([this](int column, int columns) { setFetchingProgress(column, columns); });
        paintGrid();
    });
}

// Row 0 is kept as a heading, so the sample at index i stands in row i + 1.
void CumulativeHistory::FillgDemRows()
{
    gDem->setRows(1);
    for (const CumulativeSample& s : m_grid.samples)
        gDem->addItem(QStringList{QString::number(s.sampleId), s.sampleText(), s.runText(), QString(),
                                  QStringLiteral("0")});
}

// Sets only the previous-results counter; the cells are written by paintGrid. The range goes
// before the value because a spin box clamps: within the constructor's range of 0 to 0, a value of
// 4 would become 0.
void CumulativeHistory::FillResultGrid()
{
    const PreviousCount pc = previousCount(int(m_grid.samples.size()));
    udPrevious->setRange(0, pc.maximum);
    udPrevious->setValue(pc.shown);
    m_previousShown = pc.shown;
    lblPrevious->setText(QString::number(pc.shown));
}

void CumulativeHistory::setFetchingProgress(int column, int columns)
{
    // The ninth sample column: the user sees the first eight while the rest load.
    if (column == 8) {
        g->show();
        pnlFetching->show();
    }
    // Columns count from 0: column 3 of 12 gives 4/12, shown as 33, and the last column gives 100.
    // The test keeps a count of 0 from being divided by.
    if (columns > 0)
        pnlFetching->setValue(int(CLng(double(column + 1) / columns * 100)));
}

void CumulativeHistory::paintGrid()
{
    const int first = firstSampleColumn();
    const int columns = int(m_grid.samples.size());
    // Cutting back to the headings first drops the test rows of the former fill before the columns
    // change.
    g->setRows(4);
    g->setCols(first + columns);
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(0, c, QString());
    g->setRows(4 + int(m_grid.rows.size()));
    for (int c = 0; c < columns; ++c) {
        const CumulativeSample& s = m_grid.samples[c];
        const int col = first + c;
        g->setColWidth(col, 1500);
        // A sample without an entry in notValidated gets false here, and so no mark.
        g->setTextMatrix(0, col, m_grid.notValidated.value(c) ? QStringLiteral("NV") : QString());
        g->setTextMatrix(1, col, QString::number(s.sampleId));
        g->setTextMatrix(2, col, s.sampleText());
        g->setTextMatrix(3, col, s.runText());
    }
    paintTestRows(4, [](const CumulativeRow& row) { return QStringList{row.code, row.shortName, row.range}; });
    fraHL->setVisible(m_grid.legend);
}

// Writes one grid row per test from firstRow down; `leading` gives the texts of the columns before
// the samples. paintGrid and paintGridAs both end here, so colours and underlining follow the same
// rules in either layout.
void CumulativeHistory::paintTestRows(int firstRow, const std::function<QStringList(const CumulativeRow&)>& leading,
                                      bool tips)
{
    const int first = firstSampleColumn();
    const int columns = int(m_grid.samples.size());
    // DrawChart counts from this start to find the test: with tests from row 4, grid row 6 is
    // m_grid.rows[2].
    testRowsFrom(firstRow);
    for (int r = 0; r < m_grid.rows.size(); ++r) {
        const CumulativeRow& row = m_grid.rows[r];
        const int gr = firstRow + r;
        const QStringList texts = leading(row);
        for (int c = 0; c < texts.size(); ++c)
            g->setTextMatrix(gr, c, texts[c]);
        for (int c = 0; c < columns; ++c) {
            // A test with fewer cells than there are samples gets default cells for the rest, so
            // every sample column is still written.
            const CumulativeCell& cell = row.cells.value(c);
            const int col = first + c;
            g->setTextMatrix(gr, col, cell.text);
            const FlagLook look = bioFlagLook(cell.flag);
            // A cell's own colours replace the look of its flag for background and text alike; the
            // two are not mixed.
            g->setCellBackColor(gr, col, cell.ownColours ? cell.back : look.back);
            g->setCellForeColor(gr, col, cell.ownColours ? cell.fore : look.fore);
            g->setCellFontUnderline(gr, col, cell.underline);
            // Only words get a tip. A number sets an empty one, which also removes the tip of a
            // word that stood there before.
            if (tips)
                g->setCellToolTip(gr, col, IsNumeric(cell.text) ? QString() : cell.text);
        }
    }
}

// Paints the same m_grid as paintGrid, but with the headings, widths and leading texts taken from
// the GridLook.
void CumulativeHistory::paintGridAs(const GridLook& look)
{
    const int first = firstSampleColumn();
    const int columns = int(m_grid.samples.size());
    // The fixed counts go to 0 before the resize and come back after it, so the new size is not
    // held to the old headings.
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setRows(look.headingRows + int(m_grid.rows.size()));
    g->setCols(first + columns);
    g->setFixedRows(look.headingRows);
    g->setFixedCols(first);
    // A leading column with no width given gets 0 and is hidden.
    for (int c = 0; c < first; ++c)
        g->setColWidth(c, look.leadWidths.value(c));
    for (int r = 0; r < look.headingRows; ++r)
        for (int c = 0; c < first; ++c)
            g->setTextMatrix(r, c, c == look.headingColumn ? look.headings.value(r) : QString());
    // The captions must follow the loop above, which blanks the heading cells of the leading
    // columns and would wipe them.
    for (const GridCaption& t : look.captions)
        g->setTextMatrix(t.row, t.col, t.text);
    for (int c = 0; c < columns; ++c) {
        const int col = first + c;
        g->setColWidth(col, look.sampleWidth);
        // These texts fill the column from row 0 down. The tests start at headingRows, so any text
        // beyond that many would be overwritten by paintTestRows.
        const QStringList texts = look.sampleTexts(m_grid.samples[c]);
        for (int r = 0; r < texts.size(); ++r)
            g->setTextMatrix(r, col, texts[r]);
    }
    paintTestRows(look.headingRows, look.rowTexts, look.tips);
}

// The signal comes with each key typed in the box as well as with a choice from the list, so this
// runs at every step of the typing.
void CumulativeHistory::cmbResultCount_Change()
{
    pnlFetching->hide();
    g->hide();
    FillSequence();
    g->show();
    pnlFetching->show();
}

void CumulativeHistory::chkChartNumber_Click()
{
    FillSequence();
}

void CumulativeHistory::cmdRefresh_Click()
{
    trap(moduleName(), QStringLiteral("cmdRefresh_Click"), [&] {
        // Refused before the grid is cut back, so the results on show stay.
        if (checksDateOrder() && dtFrom->date() > dtTo->date()) {
            iMsg(QStringLiteral("From cannot be greater than To date"), vbInformation + vbOKOnly,
                 QStringLiteral("Quorvane"), 0xC0C000);
            return;
        }
        g->setRows(4);
        g->setCols(firstSampleColumn());
        g->setRow(0);
        g->setCol(0);
        pnlFetching->hide();
        g->hide();
        FillSequence();
        g->show();
        pnlFetching->show();
        FillCombos();
    });
}

void CumulativeHistory::FillCombos()
{
    trap(moduleName(), QStringLiteral("FillCombos"), [&] {
        cmbPlotFrom->clear();
        cmbPlotTo->clear();
        QList<QDate> dates;
        // One entry per sample in the order of m_grid.samples, so a day with two samples is listed
        // twice.
        for (const CumulativeSample& s : m_grid.samples) {
            dates << s.sampleDate.date();
            const QString d = Format(s.sampleDate.date(), QStringLiteral("dd/mmm/yyyy"));
            cmbPlotFrom->addItem(d);
            cmbPlotTo->addItem(d);
        }
        // Without samples both date lists stay empty, and the printer list is left as it was.
        if (dates.isEmpty())
            return;
        cmbPlotTo->setCurrentIndex(0);
        const QDate from = defaultPlotFrom(dates);
        // The format must be that of the items above; otherwise findText gives -1 and no date is
        // selected.
        if (from.isValid())
            cmbPlotFrom->setCurrentIndex(cmbPlotFrom->findText(Format(from, QStringLiteral("dd/mmm/yyyy"))));
        cmbPrinter->clear();
        cmbPrinter->addItems(LinePrinter::installedPrinters());
        // When the default printer is not listed, the first one stays selected, as Qt selects it
        // when items are added to an empty list.
        const int i = cmbPrinter->findText(LinePrinter::defaultPrinterName());
        if (i >= 0)
            cmbPrinter->setCurrentIndex(i);
    });
}

// The labels and the chart are cleared first, so an early return leaves an empty chart and not
// that of the test drawn before.
void CumulativeHistory::DrawChart()
{
    trap(moduleName(), QStringLiteral("DrawChart"), [&] {
        lblMaxVal->clear();
        lblMeanVal->clear();
        lblTest->clear();
        pb->clearChart();
        const QDateTime from = CDate(cmbPlotFrom->currentText());
        const QDateTime to = CDate(cmbPlotTo->currentText());
        if (!from.isValid() || !to.isValid())
            return;
        const int row = g->row();
        // The numbers come from the results as filled, never from the shown
        // text: a withheld result or a word is no point.
        const int testRow = row - m_testRowFrom;
        // A heading row gives a negative index: row 2 with tests from row 4 is -2.
        if (testRow < 0 || testRow >= m_grid.rows.size())
            return;
        const CumulativeRow& tested = m_grid.rows[testRow];
        QList<ChartColumn> columns;
        // Every sample is handed over, with or without a number and whatever its date; the date
        // range is left to buildChart.
        for (int c = 0; c < m_grid.samples.size(); ++c) {
            const CumulativeCell cell = tested.cells.value(c);
            columns << ChartColumn{m_grid.samples[c].sampleDate.date(), cell.number, cell.text};
        }
        // The points are laid out for the size the box has now.
        const ChartTable t =
            buildChart(columns, from.date(), to.date(), pb->widthTwips(), pb->heightTwips(), chartMinDays());
        if (!t.drawn())
            return;
        pb->setTable(t);
        lblMaxVal->setText(t.maxText);
        lblMeanVal->setText(t.meanText);
        // The test's name is the one thing taken from the grid's text; the points come from
        // m_grid.
        if (chartSetsTest())
            lblTest->setText(g->textMatrix(row, chartTestColumn()));
    });
}

void CumulativeHistory::pb_MouseMove(int xTwips, int yTwips)
{
    resetInactivity();
    // A negative index means no point was found, and the last tip then stays.
    const int i = nearestPoint(pb->table(), xTwips, yTwips);
    if (i >= 0)
        pb->setToolTip(chartTip(pb->table(), i));
}

void CumulativeHistory::cmdExcel_Click()
{
    // A result out of its range keeps its colours in the file.
    trap(moduleName(), QStringLiteral("cmdExcel_Click"),
         [&] { ExportGridToExcel(g, this, exportTitle(), ExportOptions{.cellColours = true}); });
}

// The list was filled earlier, so the chosen name is checked against the printers installed now. A
// blank or vanished one leaves the device as it was.
void CumulativeHistory::choosePrinter()
{
    const QString name = cmbPrinter->currentText();
    if (!name.isEmpty() && LinePrinter::installedPrinters().contains(name))
        Printer().setDevice(name);
}

void CumulativeHistory::cmdPrint_Click()
{
    trap(moduleName(), QStringLiteral("cmdPrint_Click"), [&] {
        // A printout left unfinished would keep the printer from being chosen.
        Printer().newDocument();
        choosePrinter();
        // Runs last, so that the pages go to the printer chosen just before.
        printReport();
    });
}

} // namespace qv

#include "moc_CumulativeHistory.cpp"
