#pragma once
// The general laboratory's samples of one discipline and period still not
// validated, not printed, or neither: listed, printed as a list, their
// reports queued in one action, and a listed sample opened in the general
// entry screen (OutstandingSideScreens::editAll).
#include "frame/widgets/Screen.h"
#include "statistics/UnvalidatedLists.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmNotValidatedPrinted : public Screen {
    Q_OBJECT
public:
    explicit frmNotValidatedPrinted(QWidget* parent = nullptr);

    void SetFormCaption();
    void FillG();
    void discipline_Click(statistics::ListDiscipline d);
    void state_Click();
    void g_Click();
    void bprint_Click();
    void cmdPrintSamples_Click();

    statistics::ListDiscipline discipline() const;
    statistics::ListState state() const;

    // In the order of ListDiscipline.
    QRadioButton* optBio;
    QRadioButton* optHaem;
    QRadioButton* optCoag;
    QRadioButton* optExt;
    QRadioButton* optEnd;
    QRadioButton* optImm;
    QRadioButton* optBG;
    QRadioButton* optNotValidated;
    QRadioButton* optNotPrinted;
    QRadioButton* optNotValidatedPrinted;
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    FlexGrid* g;
    QLabel* lblTotal;
    QLabel* lblClick;
    QPushButton* cmdRefresh;
    QPushButton* bprint;
    QPushButton* cmdPrintSamples;
    QPushButton* bcancel;

private:
    QRadioButton* disciplineButton(statistics::ListDiscipline d) const;

    // The rows of the last fill, as listed (the grid may be sorted since).
    QList<statistics::ListedSample> m_listed;
    // The period they were listed for; the printed list names it, whatever
    // the date boxes say since.
    statistics::Period m_listedPeriod;
    bool m_sortAscending = false;
};

} // namespace qv
