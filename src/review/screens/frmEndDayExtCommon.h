#pragma once
// The referred tests sent to outside laboratories on one day: the list, its
// printout and its export.
#include "frame/widgets/Screen.h"
#include <QDate>

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class FlexGrid;

class frmEndDayExtCommon : public Screen {
    Q_OBJECT
public:
    explicit frmEndDayExtCommon(QWidget* parent = nullptr);

    void cmdStart_Click();
    void g_Click();
    void breport_Click();
    void cmdExcel_Click();

    QDateEdit* dtRunDate;
    QPushButton* cmdStart;
    FlexGrid* g;
    QLabel* lblTotalRecords;
    QPushButton* breport;
    QPushButton* cmdExcel;
    QPushButton* bcancel;
    QProgressBar* pb;
    QLabel* lblExcelInfo;

    // The day of the list shown; the print and export titles carry it, not a
    // date picked since.
    QDate listedDay() const { return m_listed; }

protected:
    void Form_Activate() override;

private:
    bool m_loaded = false;
    bool m_ascending = false;
    QDate m_listed;
};

} // namespace qv
