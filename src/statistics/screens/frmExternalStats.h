#pragma once
// The tests referred to outside laboratories, per requesting source: for the
// samples of a period, each source's samples and tests with the tests per
// analyte (frmExternalStats); and for the tests sent in a period, the
// requests per source and test and per test over all sources (frmExtStats).
#include "frame/widgets/Screen.h"
#include "statistics/SourceTotals.h"
#include <optional>

class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmExternalStats : public Screen {
    Q_OBJECT
public:
    explicit frmExternalStats(QWidget* parent = nullptr);

    void FillList();
    void FillGrid();
    void FillGridAnalyte();
    void oBetween_Click(int index);
    void breCalc_Click();
    void cmdPrint_Click();
    statistics::SourceKind kind() const;

    QRadioButton* oBetween[7];
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QPushButton* breCalc;
    QRadioButton* oSource[3];
    QListWidget* List1;
    FlexGrid* g;
    FlexGrid* grdAnalyte;
    QProgressBar* pb;
    QPushButton* cmdPrint;
    QPushButton* cmdXL;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;
private:
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
};

class frmExtStats : public Screen {
    Q_OBJECT
public:
    explicit frmExtStats(QWidget* parent = nullptr);

    void cmdStart_Click();
    void FillTotals();
    void grdRes_Click();
    // The list print; no control raises it.
    void cmdPrint_Click();
    statistics::SourceKind kind() const;

    QDateEdit* calFrom;
    QDateEdit* calTo;
    QRadioButton* optClinician;
    QRadioButton* optWard;
    QRadioButton* optGP;
    QPushButton* cmdStart;
    QPushButton* cmdCancel;
    FlexGrid* grdRes;
    QPushButton* cmdExcelRes;
    QLabel* lblTotals;
    FlexGrid* grdTot;
    QPushButton* cmdExcelTot;
    QLabel* lblCalculating;
    QLabel* lblExcelInfo;

private:
    bool m_sortAscending = false;
    // The sources of the lists on show: a kind clicked since counts nothing.
    statistics::SourceKind shownKind() const;
    std::optional<statistics::SourceKind> m_countedKind;
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
};

} // namespace qv
