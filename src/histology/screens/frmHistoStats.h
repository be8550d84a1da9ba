#pragma once
// The reported histology (frmHistoStats) or cytology (frmCytoStats) cases of a
// site over a range of run dates, counted per ward, clinician or GP.
#include "frame/widgets/Screen.h"
#include "histology/HistoRegisters.h"

class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class CaseCountScreen : public Screen {
    Q_OBJECT
public:
    CaseCountScreen(CaseDept dept, const QString& caption, bool withGps, QWidget* parent = nullptr);

    // The site of button i: its hospital name and one-letter source code.
    QString siteHospital(int i) const;
    QString siteCode(int i) const;
    CountSource source() const;

    void FillList1();
    void FillG();
    void cmdExcel_Click();

    QRadioButton* h[4];
    QList<QRadioButton*> s;
    QListWidget* List1;
    QDateEdit* calFrom;
    QDateEdit* calTo;
    FlexGrid* g;
    QPushButton* bStart;
    QPushButton* cmdExcel;
    QPushButton* bCancel;
    QLabel* lblExcelInfo;

protected:
    void Form_Activate() override;

private:
    int site() const;

    CaseDept m_dept;
};

class frmHistoStats : public CaseCountScreen {
    Q_OBJECT
public:
    explicit frmHistoStats(QWidget* parent = nullptr);
};

class frmCytoStats : public CaseCountScreen {
    Q_OBJECT
public:
    explicit frmCytoStats(QWidget* parent = nullptr);
};

} // namespace qv
