#pragma once
// The number of frozen sections and blocks of the histology specimens over a
// range of run dates, with its printout.
#include "frame/widgets/Screen.h"
#include "histology/BenchWork.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace qv {

class frmFrozen : public Screen {
    Q_OBJECT
public:
    explicit frmFrozen(QWidget* parent = nullptr);

    void calculate();
    void cmdPrint_Click();

    QDateEdit* CalFrom;
    QDateEdit* CalTo;
    QLabel* lblCount;
    QLabel* lblBCount;
    QPushButton* cmdCalc;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override { calculate(); }

private:
    // The range and totals last calculated: the printout names these.
    QDate m_from, m_to;
    FrozenCount m_count;
};

} // namespace qv
