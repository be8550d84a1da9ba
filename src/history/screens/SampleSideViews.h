#pragma once
// Read-only views beside a sample's results: the haematology analyser's graphs
// (frmHaemGraphs), the HbA1c analyser's full data (frmViewFullDataHBA) and the
// transfusion department's record of the patient (frmViewBB).
#include "frame/widgets/Screen.h"
#include "history/AnalyserData.h"

class QLabel;
class QPushButton;
class QChartView;

namespace qv {

class FlexGrid;

class frmHaemGraphs : public Screen {
    Q_OBJECT
public:
    explicit frmHaemGraphs(QWidget* parent = nullptr);

    // The sample whose graphs are shown and the site it is read on (the
    // result viewer's; 0, the working site, from the entry screens); set
    // before showing.
    QString SampleID;
    int Site = 0;

    void LoadResults();

    QChartView* gRBC;
    QChartView* gWBC;
    QChartView* gPla;
    QLabel* Image1;

protected:
    void Form_Activate() override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// The chromatogram's drawing box.
class ChromatogramBox : public QWidget {
    Q_OBJECT
public:
    explicit ChromatogramBox(QWidget* parent = nullptr);
    void setDrawing(std::optional<history::ChromatogramDrawing> d);
    const std::optional<history::ChromatogramDrawing>& drawing() const { return m_drawing; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::optional<history::ChromatogramDrawing> m_drawing;
};

class frmViewFullDataHBA : public Screen {
    Q_OBJECT
public:
    explicit frmViewFullDataHBA(QWidget* parent = nullptr);

    QString SampleID;
    QString HbA1c;

    void DrawGraph();
    void FillG(const history::HbA1cRecord& record);

    QLabel* lblHbA1;
    QLabel* lblHbF;
    QLabel* lblHbA1c;
    FlexGrid* grdPoint;
    ChromatogramBox* picGraph;
    QLabel* lblAxis;
    QPushButton* bCancel;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    bool m_activated = false;
};

class frmViewBB : public Screen {
    Q_OBJECT
public:
    explicit frmViewBB(QWidget* parent = nullptr);

    // The patient's chart number, as the opener holds it; lChart shows it and
    // the look-up reads the kept number, never the label.
    void setChart(const QString& chart);
    QLabel* lChart;
    QLabel *lName, *lGroup, *lAnti3Reported, *lAIDr, *lProcedure, *lConditions, *lComment, *lSampleComment;
    QPushButton* bCancel;

    void LookUp();

protected:
    void Form_Activate() override;

private:
    QString m_chart;
};

} // namespace qv
