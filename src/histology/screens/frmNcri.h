#pragma once
// The histology and cytology cases flagged for the cancer registry, by sample
// date, with each case's details on a right click and a spreadsheet export.
#include "frame/widgets/Screen.h"
#include "histology/HistoRegisters.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmNcri : public Screen {
    Q_OBJECT
public:
    explicit frmNcri(QWidget* parent = nullptr);

    void oBetween_Click(int index);
    void cmdStart_Click();
    void cmdExcel_Click();
    void showDetails(int row);

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QRadioButton* oBetween[7];
    QPushButton* cmdStart;
    QPushButton* cmdExcel;
    QPushButton* cmdExit;
    FlexGrid* grdNcri;
    QGroupBox* fraReport;
    QPlainTextEdit* txtReport;
    QPushButton* cmdClose;
    QLabel* lblExcelInfo;

private:
    QList<NcriCase> m_cases; // one per result row
};

} // namespace qv
