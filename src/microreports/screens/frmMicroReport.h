#pragma once
// The on-screen microbiology report: a patient's samples, the chosen one's
// report composed as the printing program lays it out, the sample opened in
// the microbiology screen, or its report queued for printing.
#include "frame/core/Doors.h"
#include "frame/widgets/Screen.h"
#include "microreports/MicroReport.h"
#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace qv {

class FlexGrid;

// Screens of other areas that this screen opens (filled by the screen table);
// while one is unset its control is disabled and nothing happens.
struct MicroReportSideScreens {
    // A fresh microbiology screen on the typed number (the stored number less
    // MICROOFFSET), shown modally and closed after.
    static inline Door<void(qint64 typed)> editMicro{"MicroReportSideScreens::editMicro"};
};

class frmMicroReport : public Screen {
    Q_OBJECT
public:
    explicit frmMicroReport(QWidget* parent = nullptr);

    // The patient whose samples are listed; each also shows in its label.
    void setPatName(const QString& v);
    void setPatChart(const QString& v);
    void setPatDoB(const QString& v);
    void setPatSex(const QString& v);
    // Stored only, written into the print request.
    QString PatWard, PatClinician, PatGP;

    void FillGrid();
    void FillResultMicro(qint64 stored);
    void PrintThis();
    void grdSID_Click();
    void cmdView_Click();

    QLabel* lblName;
    QLabel* lblChart;
    QLabel* lblDoB;
    QLabel* lblSex;
    QLabel* lblClDetails;
    FlexGrid* grdSID;
    QGroupBox* fraReport;
    QTextEdit* txtReport;
    QPushButton* cmdView;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;
    QProgressBar* PBar;

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Form_Unload() override { m_activated = false; }

private:
    void sortBy(int col);
    // Shows the report of the list's row as a click on it does.
    void showRow(int row);
    // The stored number of the list's row; 0 for none.
    qint64 storedOfRow(int row) const;

    MicroReportPatient m_patient;
    qint64 m_current = 0;
    bool m_activated = false;
    bool m_toggle = false;
};

} // namespace qv
