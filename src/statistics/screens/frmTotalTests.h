#pragma once
// The four screens of a department's total tests in a period: one family, the
// department's differences held in statistics::TestTotalsKind.
#include "frame/widgets/Screen.h"
#include "statistics/TestTotals.h"

class QAction;
class QDateEdit;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolBar;

namespace qv {

class FlexGrid;

class TotalTestsScreen : public Screen {
    Q_OBJECT
public:
    void FillG();
    void obetween_Click(int index);
    void Print_Click();
    // The Analyser value the per-test rows follow; empty for every analyser.
    QString chosenAnalyser() const;
    statistics::TestTotalsDept dept() const { return m_dept; }

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QRadioButton* obetween[7];
    QList<QRadioButton*> SSOption1; // none for coagulation and endocrinology
    FlexGrid* grid;
    QProgressBar* pb;
    QLabel* ltotal = nullptr;
    QLabel* lsamples = nullptr;
    QLabel* ltps = nullptr;
    QPushButton* start = nullptr; // Start, outside the coagulation toolbar
    QPushButton* print = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cancel = nullptr;
    QLabel* lblExcelInfo = nullptr;
    QToolBar* Toolbar1 = nullptr;    // coagulation
    QAction* Toolbar1_1 = nullptr;   // Start, tag "Rec"
    QListWidget* lstTest = nullptr;  // endocrinology

protected:
    explicit TotalTestsScreen(statistics::TestTotalsDept dept, QWidget* parent);
    // Show the Start (or enable the toolbar's) after a date or analyser change.
    void offerStart();
    void Toolbar1_ButtonClick(QAction* button);
    void FillList();

private:
    statistics::TestTotalsDept m_dept;
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
};

class frmBioTotalTests : public TotalTestsScreen {
    Q_OBJECT
public:
    explicit frmBioTotalTests(QWidget* parent = nullptr);
};

class frmImmTotalTests : public TotalTestsScreen {
    Q_OBJECT
public:
    explicit frmImmTotalTests(QWidget* parent = nullptr);
};

class frmCoagTotalTests : public TotalTestsScreen {
    Q_OBJECT
public:
    explicit frmCoagTotalTests(QWidget* parent = nullptr);
};

class frmEndTotalTests : public TotalTestsScreen {
    Q_OBJECT
public:
    explicit frmEndTotalTests(QWidget* parent = nullptr);
};

} // namespace qv
