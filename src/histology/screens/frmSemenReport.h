#pragma once
// A patient's semen samples with the report of the clicked one composed on
// screen, and its reprint through the print queue.
#include "frame/widgets/Screen.h"
#include "histology/SemenReport.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace qv {

class FlexGrid;

class frmSemenReport : public Screen {
    Q_OBJECT
    Q_PROPERTY(QString PatName READ patName WRITE setPatName)
    Q_PROPERTY(QString PatChart READ patChart WRITE setPatChart)
    Q_PROPERTY(QString PatDoB READ patDoB WRITE setPatDoB)
    Q_PROPERTY(QString PatSex READ patSex WRITE setPatSex)
public:
    explicit frmSemenReport(QWidget* parent = nullptr);

    QString patName() const { return m_patient.name; }
    QString patChart() const { return m_patient.chart; }
    QString patDoB() const { return m_patient.dob; }
    QString patSex() const { return m_patient.sex; }
    void setPatName(const QString& v);
    void setPatChart(const QString& v);
    void setPatDoB(const QString& v);
    void setPatSex(const QString& v);
    // Stored only, written into the print request.
    QString PatWard, PatClinician, PatGP;

    void FillGrid();
    void FillResultSemen(qint64 stored);
    void PrintThis();
    void grdSID_Click();

    QLabel* lblName;
    QLabel* lblChart;
    QLabel* lblDoB;
    QLabel* lblSex;
    FlexGrid* grdSID;
    QTextEdit* txtReport;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;
    QProgressBar* pBar;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void Form_Activate() override;
    void Form_Unload() override { m_activated = false; }

private:
    void showRow(int row);
    void sortBy(int col);

    SemenPatient m_patient;
    bool m_activated = false;
    bool m_toggle = false;
    QString m_shown; // the number of the sample whose report is on show; "" before a click
};

} // namespace qv
