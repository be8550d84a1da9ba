#pragma once
// The laboratory's view of the consultant list: the working site's
// microbiology samples sent to the consultant over a period, by status; from
// it the laboratory takes samples off the list, acknowledges reports the
// consultant returned, and prints the list as the "Micro Worklist".
#include "frame/widgets/Screen.h"
#include "microreports/ConsultantReview.h"
#include <array>

class QDateTimeEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmLabConsultantList : public Screen {
    Q_OBJECT
public:
    explicit frmLabConsultantList(QWidget* parent = nullptr);

    void FillGrid();
    void grdSID_Click();
    void cmdRemove_Click();
    void cmdPrint_Click();

    // The filter the option buttons choose.
    LabConsultantFilter filter() const;

    QDateTimeEdit* dtpFrom;
    QDateTimeEdit* dtpTo;
    QGroupBox* fraStatus;
    std::array<QRadioButton*, 5> optStatus{};
    QPushButton* cmdApplyFilter;
    QPushButton* cmdRefresh;
    QPushButton* cmdRemove;
    QPushButton* cmdPrint;
    QPushButton* bCancel;
    FlexGrid* grdSID;

private:
    qint64 storedAt(int row) const;

    QList<LabConsultantRow> m_rows;
};

} // namespace qv
