/*
 * Three read-only side screens for one sample or patient: blood count histograms or a stored
 * picture of them, the HbA1c peak table with its chromatogram, and the blood bank details. Each
 * does its reading on activation, inside trap(), so the opener has to set the sample number or
 * chart before showing the screen. The histogram and blood bank screens read again at every
 * activation; the HbA1c screen reads once until it is unloaded. The drawing itself is split off:
 * fillHistogram() feeds the Qt charts, and ChromatogramBox paints a drawing prepared elsewhere in
 * its own units.
 */
#include "history/screens/SampleSideViews.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basZLib.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "history/Transfusion.h"
#include <QChart>
#include <QChartView>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QValueAxis>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {

// Twips to pixels, as the screens were laid out.
int px(int twips)
{
    // Fifteen twips make a pixel, and the remainder is dropped: 7000 twips become 466 pixels.
    return twips / 15;
}

QChartView* histogram(const QString& name, const QString& title, QWidget* parent)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    auto* view = new QChartView(chart, parent);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// Replaces all curves of a chart. The old series and axes go first, otherwise a reload would pile
// up on the earlier sample. Each value is plotted against its index from 0. The default axes are
// made after the series are added because Qt derives their ranges from them; a fixedMax then
// overrides the vertical range with 0 to that value.
void fillHistogram(QChartView* view, const QList<QList<int>>& curves, std::optional<int> fixedMax = std::nullopt)
{
    QChart* chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    for (const QList<int>& curve : curves) {
        auto* s = new QLineSeries;
        for (int i = 0; i < curve.size(); ++i)
            s->append(i, curve[i]);
        chart->addSeries(s);
    }
    chart->createDefaultAxes();
    if (fixedMax)
        for (QAbstractAxis* a : chart->axes(Qt::Vertical))
            a->setRange(0, *fixedMax);
}

} // namespace

// ------------------------------------------------------------------ frmHaemGraphs

frmHaemGraphs::frmHaemGraphs(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmHaemGraphs"));
    setWindowTitle(QStringLiteral("Quorvane - Haematology Graphs"));
    gRBC = histogram(QStringLiteral("gRBC"), QStringLiteral("RBC"), this);
    gWBC = histogram(QStringLiteral("gWBC"), QStringLiteral("WBC"), this);
    gPla = histogram(QStringLiteral("gPla"), QStringLiteral("PLT"), this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto* v = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(gRBC), static_cast<QWidget*>(gWBC), static_cast<QWidget*>(gPla),
                       static_cast<QWidget*>(Image1)}) {
        // Everything starts hidden, and LoadResults() shows either the three charts or the
        // picture, never both.
        v->addWidget(w);
        w->hide();
    }
    // A click on a chart closes the screen, as one on its background does.
    for (QChartView* c : {gRBC, gWBC, gPla})
        c->viewport()->installEventFilter(this);
    resize(px(7000), px(9315));
}

// The filter sits on the viewports because a chart view receives its mouse presses there, not in
// the screen's mousePressEvent(). Returning true keeps the chart from handling a press on a screen
// that is closing.
bool frmHaemGraphs::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        unload();
        return true;
    }
    return Screen::eventFilter(watched, e);
}

void frmHaemGraphs::mousePressEvent(QMouseEvent*)
{
    unload();
}

void frmHaemGraphs::Form_Activate()
{
    LoadResults();
}

void frmHaemGraphs::LoadResults()
{
    trap(QStringLiteral("frmHaemGraphs"), QStringLiteral("LoadResults"), [&] {
        // Hiding and clearing come before the read, so a sample without graphs, or a failed read,
        // leaves an empty screen and not the previous sample's curves.
        for (QWidget* w : {static_cast<QWidget*>(gRBC), static_cast<QWidget*>(gWBC), static_cast<QWidget*>(gPla),
                           static_cast<QWidget*>(Image1)})
            w->hide();
        Image1->clear();
        const HaemGraphs g = LoadHaemGraphs(SampleID, Site);
        if (!g.found)
            return;
        if (g.picture) {
            // The picture layout moves the window to 333, 13 and sets its height to 497 pixels,
            // keeping the width; the chart layout below keeps the horizontal position and uses 621
            // pixels.
            setGeometry(px(5000), px(200), width(), px(7458));
            Image1->show();
            // Unpacked in memory: the patient's picture is written to no file.
            if (g.pictureText.trimmed().isEmpty())
                fail(QStringLiteral("The stored picture is empty"));
            const std::optional<QByteArray> picture = UnCompressImage(g.pictureText);
            QPixmap pixmap;
            // The empty optional is tested first, so it is not dereferenced when unpacking gave
            // nothing.
            if (!picture || !pixmap.loadFromData(*picture))
                fail(QStringLiteral("The stored picture cannot be unpacked"));
            Image1->setPixmap(pixmap);
            return;
        }
        setGeometry(x(), px(200), width(), px(9315));
        // The red cell and platelet data are one curve each and are wrapped in a list; the white
        // cell data is already a list and may put several curves in one chart. Only the platelet
        // axis can be fixed, at 0 to 250; otherwise it follows the data.
        fillHistogram(gRBC, {g.rbc});
        fillHistogram(gWBC, g.wbc);
        fillHistogram(gPla, {g.plt}, g.plateletAxisFixed ? std::optional<int>(250) : std::nullopt);
        for (QChartView* c : {gRBC, gWBC, gPla})
            c->show();
    });
}

// ------------------------------------------------------------------ frmViewFullDataHBA

ChromatogramBox::ChromatogramBox(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(360, 200);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

// Passing std::nullopt blanks the box at the next repaint. The drawing is kept here because
// paintEvent() scales it afresh each time, which lets it follow a resize.
void ChromatogramBox::setDrawing(std::optional<ChromatogramDrawing> d)
{
    m_drawing = std::move(d);
    update();
}

void ChromatogramBox::paintEvent(QPaintEvent*)
{
    // A scale of zero or less would break the division below, so nothing but the white background
    // is shown.
    if (!m_drawing || m_drawing->scale <= 0)
        return;
    const ChromatogramDrawing& d = *m_drawing;
    QPainter p(this);
    // Scale 0..179 across and 0..scale down into the box, text left unscaled.
    const double sx = width() / 180.0;
    // With a box of 360 by 200 pixels and a scale of 50, sx is 2 and sy is 4, so the point (90,
    // 10) lands at (180, 40).
    const double sy = height() / d.scale;
    auto map = [&](const QPointF& q) { return QPointF(q.x() * sx, q.y() * sy); };
    p.setPen(Qt::black);
    p.drawPoint(map(d.origin));
    const QFontMetrics fm(font());
    for (const ChromatogramLine& l : d.lines) {
        p.setPen(l.yellow ? QColor(255, 255, 0) : QColor(Qt::black));
        p.drawLine(map(l.line.p1()), map(l.line.p2()));
    }
    p.setPen(Qt::black);
    for (const ChromatogramLabel& l : d.labels) {
        const QPointF a = map(l.anchor);
        const int shift = fm.horizontalAdvance(l.widthOfW ? QStringLiteral("W") : QStringLiteral("I"));
        // The label's horizontal place comes from its step, not its anchor: step 115 maps to 179
        // units, which is pixel 358 in a box 360 wide, less the width of one letter. The anchor
        // gives only the height, and the text baseline sits one and a half line heights above it.
        const double x = l.step * 179.0 / 115 * sx - shift;
        p.drawText(QPointF(x, a.y() - 1.5 * fm.height()), l.text);
    }
    // Drawn last, so the window line lies over curves and labels.
    p.setPen(QColor(255, 255, 0));
    p.drawLine(map(d.window.p1()), map(d.window.p2()));
}

frmViewFullDataHBA::frmViewFullDataHBA(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmViewFullDataHBA"));
    setWindowTitle(QStringLiteral("Quorvane - View Full HbA1c Data"));
    lblHbA1 = new QLabel(this);
    lblHbA1->setObjectName(QStringLiteral("lblHbA1"));
    lblHbF = new QLabel(this);
    lblHbF->setObjectName(QStringLiteral("lblHbF"));
    lblHbA1c = new QLabel(this);
    lblHbA1c->setObjectName(QStringLiteral("lblHbA1c"));
    grdPoint = new FlexGrid(this);
    grdPoint->setObjectName(QStringLiteral("grdPoint"));
    grdPoint->setCols(5);
    // One heading row and one blank row; FillG() counts on that blank row being at index 1.
    grdPoint->setRows(2);
    grdPoint->setFormatString(
        QStringLiteral("<                 |<                |>Sec   |>Area       |>      %"));
    picGraph = new ChromatogramBox(this);
    picGraph->setObjectName(QStringLiteral("picGraph"));
    lblAxis = new QLabel(QStringLiteral("0                      60                      120                               180"),
                         this);
    lblAxis->setObjectName(QStringLiteral("lblAxis"));
    bCancel = new QPushButton(QStringLiteral("Exit"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    setCancelButton(bCancel);

    auto* values = new QFormLayout;
    values->addRow(QStringLiteral("HbA1"), lblHbA1);
    values->addRow(QStringLiteral("HbF"), lblHbF);
    values->addRow(QStringLiteral("HbA1c"), lblHbA1c);
    auto* top = new QHBoxLayout;
    top->addLayout(values);
    top->addWidget(grdPoint, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(picGraph, 1);
    v->addWidget(lblAxis);
    v->addWidget(bCancel, 0, Qt::AlignRight);
    resize(640, 560);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmViewFullDataHBA::Form_Activate()
{
    // Activation can happen again while the screen is open, for instance on return from another
    // window; the flag limits the read to the first. Form_Unload() resets it so the next showing
    // reads its sample anew.
    if (m_activated)
        return;
    m_activated = true;
    DrawGraph();
}

void frmViewFullDataHBA::Form_Unload()
{
    m_activated = false;
}

void frmViewFullDataHBA::FillG(const HbA1cRecord& record)
{
    trap(QStringLiteral("frmViewFullDataHBA"), QStringLiteral("FillG"), [&] {
        ClearFGrid(grdPoint);
        for (const QStringList& row : HbA1cGridRows(record))
            grdPoint->addItem(row);
        // New rows are added below the blank one, which is then removed. Three data rows take the
        // grid from 2 to 5 rows and then to 4. With no data the count stays at 2 and the blank row
        // remains.
        if (grdPoint->rows() > 2)
            grdPoint->removeItem(1);
        grdPoint->setVisible(true);
    });
}

void frmViewFullDataHBA::DrawGraph()
{
    trap(QStringLiteral("frmViewFullDataHBA"), QStringLiteral("DrawGraph"), [&] {
        // Cleared before the lookup, so a sample without an HbA1c row shows an empty box.
        picGraph->setDrawing(std::nullopt);
        const std::optional<HbA1cRow> row = HbA1cRowOf(SampleID);
        if (!row)
            return;
        lblHbA1->setText(row->hba1);
        lblHbF->setText(row->hbf);
        // This value is the screen's own HbA1c, set apart from the stored row that supplies the
        // other two.
        lblHbA1c->setText(HbA1c);
        const HbA1cRecord record = ReadHbA1cBlock(row->block);
        // The grid and the chromatogram come from the same decoded record. FillG() has its own
        // trap(), so an error in the grid is handled there and the drawing is still attempted.
        FillG(record);
        picGraph->setDrawing(DrawChromatogram(record));
    });
}

// ------------------------------------------------------------------ frmViewBB

frmViewBB::frmViewBB(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmViewBB"));
    setWindowTitle(QStringLiteral("Quorvane - Blood Bank View"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lChart = label("lChart");
    lName = label("lName");
    lGroup = label("lGroup");
    lAnti3Reported = label("lAnti3Reported");
    lAIDr = label("lAIDr");
    lProcedure = label("lProcedure");
    lConditions = label("lConditions");
    lComment = label("lComment");
    lSampleComment = label("lSampleComment");
    bCancel = new QPushButton(QStringLiteral("Exit"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    setCancelButton(bCancel);
    auto* form = new QFormLayout;
    const std::pair<const char*, QLabel*> rows[] = {
        {"Chart", lChart},           {"Name", lName},
        {"Group", lGroup},           {"Antibodies Reported", lAnti3Reported},
        {"Antibody ID", lAIDr},      {"Procedure", lProcedure},
        {"Conditions", lConditions}, {"Comment", lComment},
        {"Sample Comment", lSampleComment}};
    for (const auto& [caption, l] : rows)
        form->addRow(QLatin1String(caption), l);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(bCancel, 0, Qt::AlignRight);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmViewBB::Form_Activate()
{
    LookUp();
}

// Call this before the screen is activated: LookUp() searches by m_chart, not by the label's text.
void frmViewBB::setChart(const QString& chart)
{
    m_chart = chart;
    lChart->setText(chart);
}

void frmViewBB::LookUp()
{
    // Errors are reported under the name Form_Activate, not LookUp. A chart without a record is no
    // error: the lambda returns normally, read is true, and the "No Record" text stays, distinct
    // from the text for a failed read.
    const bool read = trap(QStringLiteral("frmViewBB"), QStringLiteral("Form_Activate"), [&] {
        const std::optional<TransfusionDetails> d = TransfusionRecord(m_chart);
        if (!d) {
            lName->setText(QStringLiteral("No Record in Blood Bank"));
            return;
        }
        lName->setText(d->name);
        lProcedure->setText(d->procedure);
        lConditions->setText(d->conditions);
        lGroup->setText(d->group);
        lAnti3Reported->setText(d->antibodiesReported);
        lComment->setText(d->comment);
        lAIDr->setText(d->antibodyID);
    });
    // Empty labels would read as a patient without group or antibodies.
    if (!read) {
        // A failure may come after some labels were filled, so they are all emptied, and the name
        // label then carries the message.
        for (QLabel* l : {lProcedure, lConditions, lGroup, lAnti3Reported, lComment, lAIDr})
            l->clear();
        lName->setText(QStringLiteral("Blood Bank records cannot be read"));
    }
}

} // namespace qv

#include "moc_SampleSideViews.cpp"
