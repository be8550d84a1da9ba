/*
 * Charts figures copied out of a caller's grid, as bars or a line, and prints the chart as a
 * picture. DrawGraph keeps the labels and values as text and calls redraw, which has chartedBars
 * choose the bars and then builds new series and axes from them. The grid itself is not kept, so a
 * toggle redraws from the copies. A click on a bar or point reaches selectPoint, which puts its
 * value in the legend; m_seriesName carries it through later redraws.
 */
#include "statistics/screens/frmGraph.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include <QBarCategoryAxis>
#include <algorithm>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace qv {

namespace frmgraph {
const QString kModule = QStringLiteral("frmGraph");
// Beyond this many sources a bar is too narrow for its name: the largest
// sources are charted and the rest together as "Others".
constexpr int kMostBars = 20;
// Beyond this many bars their names stand upright under them.
constexpr int kLevelLabels = 8;
} // namespace frmgraph

frmGraph::frmGraph(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Graph"));
    graChart = named(new QChartView(new QChart), QStringLiteral("graChart"));
    graChart->setRenderHint(QPainter::Antialiasing);
    cmdToggle = named(new QPushButton(QStringLiteral("Toggle Graph")), QStringLiteral("cmdToggle"));
    cmdPrint = named(new QPushButton(QStringLiteral("Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdToggle, cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdToggle);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(graChart, 1);
    v->addLayout(buttons);
    resize(900, 620);
    connect(cmdToggle, &QPushButton::clicked, this, [this] { cmdToggle_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmGraph::DrawGraph(const QString& title, FlexGrid* grid, int closingRows)
{
    trap(frmgraph::kModule, QStringLiteral("DrawGraph"), [&] {
        // A new grid starts as bars with no chosen value, so a legend from earlier figures cannot
        // stand over the new ones.
        m_type = 0;
        m_title = title;
        m_labels.clear();
        m_values.clear();
        m_seriesName.clear();
        const int valueCol = grid->cols() < 3 ? 1 : 2;
        const int sources = grid->rows() - closingRows;
        for (int i = 1; i <= sources; ++i) {
            m_labels << grid->textMatrix(i, 0);
            m_values << grid->textMatrix(i, valueCol);
        }
        redraw();
    });
}

// The sources as charted: all of them, or the largest and "Others".
void frmGraph::chartedBars()
{
    m_barLabels = m_labels;
    m_barValues = m_values;
    if (m_labels.size() <= frmgraph::kMostBars)
        return;
    // Positions are sorted instead of the values, so each label stays with its value. The stable
    // sort keeps equal values in grid order.
    QList<int> order;
    for (int i = 0; i < m_values.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Val(m_values[a]) > Val(m_values[b]); });
    m_barLabels.clear();
    m_barValues.clear();
    double others = 0;
    bool decimals = false;
    // With 25 sources the first 19 in sorted order get bars of their own and the other 6 are
    // summed, which makes 20 bars.
    for (int k = 0; k < order.size(); ++k) {
        const QString& v = m_values[order[k]];
        if (k < frmgraph::kMostBars - 1) {
            m_barLabels << m_labels[order[k]];
            m_barValues << v;
        } else {
            others += Val(v);
            // One decimal point among the summed values is enough for two decimals: 3 and 1.5 give
            // 4.50, while 3 and 1 give 4.
            decimals = decimals || v.contains(QLatin1Char('.'));
        }
    }
    m_barLabels << QStringLiteral("Others");
    m_barValues << Format(others, decimals ? QStringLiteral("0.00") : QStringLiteral("0"));
}

void frmGraph::redraw()
{
    QChart* chart = graChart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    chart->setTitle(m_title);
    chartedBars();
    // The legend names the chosen point's value: empty until one is chosen.
    chart->legend()->setVisible(!m_seriesName.isEmpty());
    double top = 0;
    for (const QString& v : m_barValues)
        top = std::max(top, Val(v));
    auto* x = new QBarCategoryAxis;
    x->append(m_barLabels);
    if (m_barLabels.size() > frmgraph::kLevelLabels)
        x->setLabelsAngle(-90);
    auto* y = new QValueAxis;
    // A tenth is left above the tallest bar: 50 gives an axis up to 55. With no value above zero
    // the axis runs to 1, so that it still has a length.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    if (m_type == 0 || m_type == 1) {
        auto* set = new QBarSet(m_seriesName);
        for (const QString& v : m_barValues)
            *set << Val(v);
        auto* series = new QBarSeries;
        series->append(set);
        // The series has to be in the chart before it can be attached to the chart's axes.
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        connect(set, &QBarSet::clicked, this, [this](int index) { selectPoint(index); });
    } else {
        auto* series = new QLineSeries;
        series->setName(m_seriesName);
        for (int i = 0; i < m_barValues.size(); ++i)
            series->append(i, Val(m_barValues[i]));
        series->setPointsVisible(true);
        chart->addSeries(series);
        // The points sit on the category axis's positions 0, 1, 2 ...
        auto* xs = new QValueAxis;
        // Half a step at either end sets each point over the middle of its category: four points
        // need -0.5 to 3.5.
        xs->setRange(-0.5, m_barValues.size() - 0.5);
        xs->setVisible(false);
        chart->addAxis(xs, Qt::AlignTop);
        series->attachAxis(xs);
        series->attachAxis(y);
        // The click comes as a position in the points' own units; rounding finds the nearest
        // point, so 2.3 selects point 2.
        connect(series, &QLineSeries::clicked, this, [this](const QPointF& p) { selectPoint(qRound(p.x())); });
    }
}

void frmGraph::cmdToggle_Click()
{
    // Types 0 and 1 draw alike, and so do 2 and 3: from a new chart the second click brings the
    // line and the fourth the bars again.
    if (m_type >= 0 && m_type <= 3)
        m_type = (m_type + 1) % 4;
    redraw();
}

void frmGraph::selectPoint(int index)
{
    // The index counts charted bars, so beyond twenty sources it follows the sorted order and the
    // last one is "Others".
    if (index < 0 || index >= m_barValues.size())
        return;
    m_seriesName = m_barValues[index];
    QChart* chart = graChart->chart();
    chart->legend()->setVisible(true);
    // The legend is changed in place, without a redraw: bars take its text from their set, a line
    // from the series name.
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets())
                set->setLabel(m_seriesName);
        } else {
            s->setName(m_seriesName);
        }
    }
}

void frmGraph::cmdPrint_Click()
{
    trap(frmgraph::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        const QImage picture = graChart->grab().toImage();
        auto& p = Printer().newDocument();
        p.print(QStringLiteral(" "));
        // Across the page's width, in its own proportions.
        const double width = p.scaleWidth();
        // A picture of 900 by 600 on a width of 9000 becomes 6000 high. qMax avoids a division by
        // zero for a picture without width.
        p.paintPicture(picture, 0, 0, width, width * picture.height() / qMax(1, picture.width()));
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmGraph.cpp"
