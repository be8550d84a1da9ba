#pragma once
// The abnormal-result lists of biochemistry (`frmAbnormals`) and immunology
// (`frmImmAbnormals`): one screen design, the department deciding the tables,
// a few control names and what "Print Reports" does.
#include "frame/widgets/Screen.h"
#include "review/Abnormals.h"
#include <QList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class AbnormalsScreen : public Screen {
    Q_OBJECT
public:
    // The names that differ between the twins.
    struct Names {
        QString caption, grid, rangeButton, recalc, recalcCaption;
    };
    AbnormalsScreen(review::AbnDept dept, const Names& names, QWidget* parent = nullptr);

    void FillG();
    void lAnalyte_Click();
    void CalcOutsideRange();
    void RemoveNormals();
    void rangeButton_Click(int index);
    void grid_Click();
    void bPrintList_Click();
    void bPrintReports_Click();

    QComboBox* lAnalyte;
    QDateEdit* calFrom;
    QDateEdit* calTo;
    QRadioButton* o[2];
    QLineEdit* tLow;
    QLineEdit* tHigh;
    QLabel* l[12];
    QPushButton* rangeButtons[6]; // cmdSort(i) or b(i)
    // The button pressed when the screen opens: "Both" of the normal ranges.
    static constexpr int BothNormal = 2;
    QLabel* lOver;
    QLabel* lUnder;
    FlexGrid* grid; // grdAbn or g
    QProgressBar* PB;
    QPushButton* recalc; // cmdRecalc or bRecalc
    QPushButton* bPrintList;
    QPushButton* bPrintReports;
    QPushButton* bCancel;

    // The marks of the last filling: counts of the rows over and under range.
    int overCount() const { return m_over; }
    int underCount() const { return m_under; }
    // True when the grid lists no result.
    bool listIsEmpty() const;

protected:
    void Form_Activate() override;

private:
    QString module() const;
    void removeListedRow(int row);

    review::AbnDept m_dept;
    bool m_loaded = false;
    int m_over = 0;
    int m_under = 0;
    QStringList m_ranges; // the chosen test's twelve range texts, which the labels l show
    QDate m_listedFrom, m_listedTo; // the period of the list on show, which the printouts name
    QDate listedFrom() const;
    QDate listedTo() const;
};

class frmAbnormals : public AbnormalsScreen {
    Q_OBJECT
public:
    explicit frmAbnormals(QWidget* parent = nullptr);
    FlexGrid*& grdAbn = grid;
    QPushButton*& cmdRecalc = recalc;
};

class frmImmAbnormals : public AbnormalsScreen {
    Q_OBJECT
public:
    explicit frmImmAbnormals(QWidget* parent = nullptr);
    FlexGrid*& g = grid;
    QPushButton*& bRecalc = recalc;
};

} // namespace qv
