#pragma once
// The running means of one test's latest patient results: the department, the
// test and the number of results used are chosen; the chart redraws at each
// choice of test and each step of the number.
#include "frame/widgets/Screen.h"
#include "review/RunningMeans.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QValueAxis;

namespace qv {

class frmViewRM : public Screen {
    Q_OBJECT
public:
    explicit frmViewRM(QWidget* parent = nullptr);

    void FillParameters();
    void lstParameter_Click();
    void UpDown1_MouseUp();
    // The number of latest results the chart uses; the label shows it. The
    // drawing brings it into 50 to 500.
    void setDataPoints(int n);
    int dataPoints() const { return m_dataPoints; }
    // The department whose option is set.
    review::RmDept department() const;

    QRadioButton* optHaem;
    QRadioButton* optBio;
    QRadioButton* optEnd;
    QRadioButton* optCoag;
    QRadioButton* optImm;
    QComboBox* lstParameter;
    QLabel* lblDataPoints;
    QSpinBox* UpDown1;
    QChartView* g;
    QLineSeries* series;
    QValueAxis* axisX;
    QValueAxis* axisY;
    QPushButton* cmdExit;

private:
    void Draw();
    int m_dataPoints = review::kRmStartPoints;
};

} // namespace qv
