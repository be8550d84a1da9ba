/*
 * Draws the running means of one test's latest results as a line chart. Choosing a department
 * refills the test list with nothing chosen. Choosing a test or stepping the number of results
 * leads to Draw, which reads the latest values, has rmChart work out points, title and vertical
 * axis, and puts them into the one series the constructor made. The number of results lives in
 * m_dataPoints; the label shows it and the spin box steps it.
 */
#include "review/screens/frmViewRM.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

using namespace review;

namespace frmViewRMFile {
const QString kViewRMModule = QStringLiteral("frmViewRM");
} // namespace frmViewRMFile

using namespace frmViewRMFile;

frmViewRM::frmViewRM(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - View Running Means"));

    auto* deptBox = new QGroupBox(QStringLiteral("Department"), this);
    optHaem = named(new QRadioButton(QStringLiteral("Haematology"), deptBox), QStringLiteral("optHaem"));
    optBio = named(new QRadioButton(QStringLiteral("Biochemistry"), deptBox), QStringLiteral("optBio"));
    optEnd = named(new QRadioButton(QStringLiteral("Endocrinology"), deptBox), QStringLiteral("optEnd"));
    optCoag = named(new QRadioButton(QStringLiteral("Coagulation"), deptBox), QStringLiteral("optCoag"));
    optImm = named(new QRadioButton(QStringLiteral("Immunology"), deptBox), QStringLiteral("optImm"));
    auto* deptLayout = new QVBoxLayout(deptBox);
    for (QRadioButton* o : {optHaem, optBio, optEnd, optCoag, optImm})
        deptLayout->addWidget(o);
    // Radio buttons under one parent exclude each other, so from here on one of the five is set.
    // FillParameters, at the end of the constructor, already reads it.
    optHaem->setChecked(true);

    auto* paramBox = new QGroupBox(QStringLiteral("Parameter"), this);
    lstParameter = named(new QComboBox(paramBox), QStringLiteral("lstParameter"));
    lstParameter->setMinimumWidth(200);
    (new QVBoxLayout(paramBox))->addWidget(lstParameter);

    auto* pointsBox = new QGroupBox(QStringLiteral("Data Points"), this);
    lblDataPoints = named(new QLabel(QString::number(kRmStartPoints), pointsBox), QStringLiteral("lblDataPoints"));
    lblDataPoints->setFrameShape(QFrame::Panel);
    lblDataPoints->setFrameShadow(QFrame::Sunken);
    lblDataPoints->setMinimumWidth(50);
    UpDown1 = named(new QSpinBox(pointsBox), QStringLiteral("UpDown1"));
    // A new spin box runs from 0 to 99 and clamps any value to its range, so the range must be set
    // before the start value.
    UpDown1->setRange(kRmMinPoints, kRmMaxPoints);
    UpDown1->setSingleStep(kRmStep);
    UpDown1->setValue(kRmStartPoints);
    // At this width little but the arrows shows; the label beside it carries the number.
    UpDown1->setFixedWidth(20);
    auto* pointsLayout = new QHBoxLayout(pointsBox);
    pointsLayout->addWidget(lblDataPoints);
    pointsLayout->addWidget(UpDown1);

    // Made without a parent: the QChartView built on it below takes ownership.
    auto* chart = new QChart;
    chart->legend()->hide();
    series = new QLineSeries(chart);
    chart->addSeries(series);
    axisX = new QValueAxis(chart);
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisY = new QValueAxis(chart);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // An axis can be attached only when it and the series are in the same chart, so addSeries and
    // addAxis must come first.
    series->attachAxis(axisX);
    series->attachAxis(axisY);
    g = named(new QChartView(chart, this), QStringLiteral("g"));
    g->setRenderHint(QPainter::Antialiasing);
    g->setMinimumSize(760, 460);

    cmdExit = named(new QPushButton(QStringLiteral("E&xit"), this), QStringLiteral("cmdExit"));
    cmdExit->setAutoDefault(false);
    setCancelButton(cmdExit);

    auto* side = new QVBoxLayout;
    side->addWidget(deptBox);
    side->addWidget(paramBox);
    side->addWidget(pointsBox);
    side->addStretch();
    side->addWidget(cmdExit);
    auto* top = new QHBoxLayout(this);
    top->addLayout(side);
    top->addWidget(g, 1);
    resize(1040, 560);

    for (QRadioButton* o : {optHaem, optBio, optEnd, optCoag, optImm})
        connect(o, &QRadioButton::clicked, this, [this] { FillParameters(); });
    // activated comes only from the user, and also when the same test is picked again, so that
    // redraws the chart from a new read.
    connect(lstParameter, qOverload<int>(&QComboBox::activated), this, [this](int) { lstParameter_Click(); });
    // Each step of the up-down is a release of its button: the chart redraws.
    connect(UpDown1, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // Must be set before the call below, as Draw takes the number from m_dataPoints.
        m_dataPoints = v;
        lblDataPoints->setText(QString::number(m_dataPoints));
        UpDown1_MouseUp();
    });
    connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });

    FillParameters();
}

// Keeps n as given and does not draw. With n = 20 the label shows 20 and the spin box goes to 50;
// the next Draw brings the number kept and the label to 50 as well.
void frmViewRM::setDataPoints(int n)
{
    m_dataPoints = n;
    lblDataPoints->setText(QString::number(m_dataPoints));
    // The next step of the up-down starts from the number shown.
    const QSignalBlocker block(UpDown1);
    // With its signals on, this would store the limited number over n and draw at once.
    UpDown1->setValue(rmDataPoints(n));
}

RmDept frmViewRM::department() const
{
    if (optBio->isChecked())
        return RmDept::Bio;
    if (optEnd->isChecked())
        return RmDept::End;
    if (optCoag->isChecked())
        return RmDept::Coag;
    if (optImm->isChecked())
        return RmDept::Imm;
    // Haematology has no test of its own: it is what remains when none of the other four is set.
    return RmDept::Haem;
}

void frmViewRM::FillParameters()
{
    trap(kViewRMModule, QStringLiteral("FillParameters"), [&] {
        const QSignalBlocker block(lstParameter);
        lstParameter->clear();
        lstParameter->addItems(rmParameters(department()));
        // addItems on an empty box selects its first entry. Index -1 undoes that, so currentText()
        // is empty and Draw does nothing until the user picks a test.
        lstParameter->setCurrentIndex(-1);
    });
}

void frmViewRM::lstParameter_Click()
{
    Draw();
}

void frmViewRM::UpDown1_MouseUp()
{
    Draw();
}

void frmViewRM::Draw()
{
    const QString parameter = lstParameter->currentText();
    // Stepping the number before a test is chosen ends here, with only the label changed.
    if (parameter.isEmpty())
        return;
    trap(kViewRMModule, QStringLiteral("Draw"), [&] {
        // The number kept, brought into 50 to 500; the label shows it.
        m_dataPoints = rmDataPoints(m_dataPoints);
        lblDataPoints->setText(QString::number(m_dataPoints));
        const int n = m_dataPoints;
        g->setVisible(false);
        const RmChart c = rmChart(rmLatestValues(department(), parameter, n));
        QList<QPointF> points;
        // Results are numbered from 1 along the bottom axis: three points stand at 1, 2 and 3.
        for (qsizetype i = 0; i < c.points.size(); ++i)
            points << QPointF(double(i + 1), c.points[i]);
        series->replace(points);
        g->chart()->setTitle(c.title);
        // With one point the range would be 1 to 1, and with none 1 to 0. The lower limit of 2
        // keeps the axis some width; from two points on it ends at the last one.
        axisX->setRange(1, std::max<qsizetype>(2, c.points.size()));
        axisY->setRange(c.axis.minimum, c.axis.maximum);
        g->setVisible(true);
    });
}

} // namespace qv

#include "moc_frmViewRM.cpp"
