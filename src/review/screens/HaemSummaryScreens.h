#pragma once
// The haematology daily summaries: the day's blood counts (frmHaemSummary)
// and the day's blood films (frmHaemBSummary), with block validation, the
// films' un-validation and unvalidated reports, and the printed summary.
#include "frame/widgets/Screen.h"
#include "review/HaemSummary.h"
#include <QDate>
#include <array>
#include <functional>

class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

// What both screens share: the run date, Sort By, the grid and the buttons.
class HaemSummaryScreen : public Screen {
    Q_OBJECT
public:
    HaemSummaryScreen(const QString& module, const QString& caption, const QStringList& headings,
                      QWidget* parent = nullptr);

    virtual void FillG() = 0;
    void oSort_Click(int index);
    virtual void bValidate_Click() = 0;
    virtual void bview_Click() = 0;
    void bPrint_Click();

    QDateEdit* dtRunDate;
    QGroupBox* fraSort;
    std::array<QRadioButton*, 4> oSort{};
    FlexGrid* g;
    QPushButton* bValidate;
    QPushButton* bview;
    QPushButton* bPrint;
    QPushButton* bexit;

    // The day the list shown was read for (the printout's title carries it).
    QDate listedDay() const { return m_listed; }

protected:
    void Form_Activate() override;
    review::SummarySort sortChosen() const;
    // Puts the rows into the grid, sorted by the Sort By choice, and shows it.
    void showRows(const QList<QStringList>& rows);
    // The sample numbers of the block (current row to selection end).
    QList<int> block() const;
    // The list holds only its empty placeholder row.
    bool listEmpty() const;
    // Asks the block's question and the demographics question; false on a No,
    // after "Nothing validated.".
    bool confirmValidation(const QList<int>& rows) const;
    // Says which rows were validated.
    void tellValidated(const QList<int>& rows) const;
    // The row "&View Results" opens: the selection's last row, when its sample
    // cell is filled.
    int viewedRow() const;
    virtual QStringList printedLines(const QStringList& cells) const = 0;
    // An empty list still prints its titles and heading.
    virtual bool printsEmptyList() const { return true; }

    // Runs a block action sample by sample: one whose haematology row changed
    // at another workstation after the list was read is refused in one
    // sentence and the list is read again. Any other failure stops the run and
    // says which samples were `word` ("validated") and that the rest were not,
    // or that nothing was done (naming `caption`). False after a refusal or a
    // failure.
    bool eachAsListed(const QString& procedure, const QString& caption, const QString& word, const QList<int>& rows,
                      const std::function<void(const QStringList&)>& action);

    QString m_module;
    QHBoxLayout* m_buttons;
    QDate m_listed;
    // What the list read of each sample: what a block action holds it to.
    review::HaemListing m_listing;

private:
    bool m_loaded = false;
};

class frmHaemSummary : public HaemSummaryScreen {
    Q_OBJECT
public:
    explicit frmHaemSummary(QWidget* parent = nullptr);

    void FillG() override;
    void bValidate_Click() override;
    void bview_Click() override;

protected:
    QStringList printedLines(const QStringList& cells) const override;
};

class frmHaemBSummary : public HaemSummaryScreen {
    Q_OBJECT
public:
    explicit frmHaemBSummary(QWidget* parent = nullptr);

    void FillG() override;
    void v_Click(int index);
    void g_Click();
    void bValidate_Click() override;
    void cmdUnValidate_Click();
    void cmdPrintUn_Click();
    void bview_Click() override;

    QGroupBox* fraView;
    std::array<QRadioButton*, 4> v{};
    QPushButton* cmdUnValidate;
    QPushButton* cmdPrintUn;

protected:
    QStringList printedLines(const QStringList& cells) const override;
    bool printsEmptyList() const override { return false; }

private:
    review::FilmView viewChosen() const;

    bool m_ascending = false;
};

} // namespace qv
