#pragma once
// Microbiology samples per sample site from GPs and from wards over a period,
// printed and exported.
#include "frame/widgets/Screen.h"
#include <QDate>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmMicroStatsGeneral : public Screen {
    Q_OBJECT
public:
    explicit frmMicroStatsGeneral(QWidget* parent = nullptr);

    void FillGrid();
    void oBetween_Click(int index);
    void bprint_Click();
    void cmdExcel_Click();

    QRadioButton* oBetween[8];
    QDateEdit* calFrom;
    QDateEdit* calTo;
    QPushButton* cmdSearch;
    QPushButton* bprint;
    QPushButton* cmdExcel;
    QPushButton* bcancel;
    FlexGrid* g;
    QLabel* lblExcelInfo;
    QProgressBar* PBar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The period the table on show was counted for (the boxes' before any
    // count); the printout and the export name it.
    QDate countedFrom() const;
    QDate countedTo() const;
    QDate m_countedFrom, m_countedTo;
};

} // namespace qv
