#pragma once
// The daily work list: for one discipline, a day and a window of time on it,
// the samples with work still outstanding, one row each with its outstanding
// tests; printed as a list. Reads only.
#include "frame/widgets/Screen.h"
#include "statistics/DailyWorkList.h"
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmDaily : public Screen {
    Q_OBJECT
public:
    explicit frmDaily(QWidget* parent = nullptr);

    void SetFormCaption();
    void FillG();
    void discipline_Click();
    void g_Click();
    void bprint_Click();
    // The leave checks of the time boxes: false keeps the focus in the box.
    bool tFromTime_Validate();
    bool tToTime_Validate();

    // The discipline chosen; none before the first choice.
    std::optional<statistics::WorkDiscipline> discipline() const;

    // In the order of WorkDiscipline.
    QRadioButton* optBio;
    QRadioButton* optHaem;
    QRadioButton* optCoag;
    QRadioButton* optExt;
    QRadioButton* optEnd;
    QRadioButton* optImm;
    QRadioButton* optBG;
    QRadioButton* optHisto;
    QRadioButton* optCyto;
    QRadioButton* optMicro;
    QRadioButton* optSemen;
    QDateEdit* dt;
    QLineEdit* tFromTime;
    QLineEdit* tToTime;
    QPushButton* cmdRefresh;
    QPushButton* bprint;
    QPushButton* bcancel;
    FlexGrid* g;
    QLabel* lblTotal;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QRadioButton* button(statistics::WorkDiscipline d) const;

    int m_listed = 0;
    QDate m_listedDay; // the day of the list on show, which the printout names
    bool m_sortAscending = false;
};

} // namespace qv
