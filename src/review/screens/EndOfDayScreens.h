#pragma once
// The end-of-day lists of biochemistry, immunology and endocrinology: one
// screen design, the department deciding the tables, columns and buttons.
#include "frame/widgets/Screen.h"
#include "review/EndOfDay.h"

class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class FlexGrid;

class EndOfDayScreen : public Screen {
    Q_OBJECT
public:
    EndOfDayScreen(review::EodDept dept, const QString& caption, QWidget* parent = nullptr);

    void FillG();
    void g_Click();
    void bBlockValidate_Click();
    void bBlockPrint_Click();
    void breport_Click();
    void bprint_Click();
    void cmdExcel_Click();

    QDateEdit* dtRunDate;
    QPushButton* cmdStart;
    FlexGrid* g;
    QPushButton* bBlockValidate;
    QPushButton* bBlockPrint;
    QPushButton* breport;
    QPushButton* bprint;
    QPushButton* cmdExcel = nullptr; // biochemistry only
    QPushButton* bcancel;
    QProgressBar* pb;
    QLabel* lblExcelInfo = nullptr;

    // The day the list shown was read for (the titles carry it).
    QDate listedDay() const { return m_listed; }

protected:
    void Form_Activate() override;

private:
    bool isBio() const { return m_dept == review::EodDept::Biochemistry; }

    review::EodDept m_dept;
    bool m_loaded = false;
    bool m_ascending = false;
    QDate m_listed;
    // The rows of the list shown, with the results as read: a block
    // validation holds each to what was listed.
    QList<review::EodRow> m_rows;
};

class frmDayEndCommon : public EndOfDayScreen {
    Q_OBJECT
public:
    explicit frmDayEndCommon(QWidget* parent = nullptr);
};

class frmEndDayImmCommon : public EndOfDayScreen {
    Q_OBJECT
public:
    explicit frmEndDayImmCommon(QWidget* parent = nullptr);
};

class frmEndDayEndCommon : public EndOfDayScreen {
    Q_OBJECT
public:
    explicit frmEndDayEndCommon(QWidget* parent = nullptr);
};

} // namespace qv
