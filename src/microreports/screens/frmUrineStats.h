#pragma once
// The urine work of each requesting clinician, ward or GP for a period:
// cultures with sensitivities, pregnancy and Red Sub tests, below their
// total; printed and exported.
#include "frame/widgets/Screen.h"
#include <QDate>
#include "microreports/MicroStatistics.h"
#include <QStringList>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmUrineStats : public Screen {
    Q_OBJECT
public:
    explicit frmUrineStats(QWidget* parent = nullptr);

    void ReCalc();
    void FillG();
    void oBetween_Click(int index);
    void cmdRemove_Click();
    void cmdPrint_Click();
    void cmdXL_Click();
    UrineStatsSource source() const;
    // The rows below the heading as last calculated or trimmed.
    const QList<QStringList>& gridRows() const { return m_rows; }

    QRadioButton* o[3];
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* bReCalc;
    QRadioButton* oBetween[7];
    QLabel* lUrineSamples;
    FlexGrid* g;
    QProgressBar* pb;
    QPushButton* cmdRemove;
    QPushButton* cmdPrint;
    QPushButton* cmdXL;
    QLabel* lblExcelInfo;
    QPushButton* cmdCancel;

private:
    void showRows();
    QList<QStringList> m_rows;
    // The period the rows on show were counted for; the printout names it,
    // whatever the date boxes say since.
    QDate m_countedFrom, m_countedTo;
};

} // namespace qv
