#pragma once
// The coagulation and blood gas daily summaries: the day's samples with their
// main results, block validation and the printed summary; the coagulation
// list also by ward, with its export and the sample's result viewer.
#include "frame/widgets/Screen.h"
#include "review/CoagBgaSummary.h"
#include <QDate>
#include <array>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace qv {

class FlexGrid;

class frmCoagSummary : public Screen {
    Q_OBJECT
public:
    explicit frmCoagSummary(QWidget* parent = nullptr);

    void FillG();
    // The toolbar's buttons by tag: "Search", "View", "Print", "Export",
    // "Exit"; any other tag validates.
    void Toolbar1_ButtonClick(const QString& tag);
    void oSort_Click(int index);
    void Validate();
    void ViewResults();
    void Print_Click();
    void Export();

    QDateEdit* dtRunDate;
    QGroupBox* fraSort;
    std::array<QRadioButton*, 4> oSort{};
    QComboBox* cmbWard;
    QWidget* Toolbar1;
    // The toolbar's buttons: Val, Search, View, Print, Export, Exit.
    std::array<QToolButton*, 6> tbButtons{};
    FlexGrid* g;

    QDate listedDay() const { return m_listed; }

protected:
    void Form_Activate() override;

private:
    review::SummarySort sortChosen() const;
    void fillWards();

    bool m_loaded = false;
    QDate m_listed;
    review::SummaryListing m_listing; // the listed samples' rows as read
};

class frmBGSummary : public Screen {
    Q_OBJECT
public:
    explicit frmBGSummary(QWidget* parent = nullptr);

    void FillG();
    void oSort_Click(int index);
    void cmdValidate_Click();
    void cmdPrint_Click();

    QDateEdit* dtRunDate;
    QGroupBox* fraSort;
    std::array<QRadioButton*, 3> oSort{};
    FlexGrid* grdBga;
    QPushButton* cmdValidate;
    QPushButton* bview;
    QPushButton* cmdPrint;
    QPushButton* cmdExit;

    QDate listedDay() const { return m_listed; }

protected:
    void Form_Activate() override;

private:
    review::SummarySort sortChosen() const;

    bool m_loaded = false;
    QDate m_listed;
    review::SummaryListing m_listing; // the listed samples' rows as read
};

} // namespace qv
