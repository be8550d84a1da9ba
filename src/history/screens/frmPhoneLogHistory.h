#pragma once
// The recorded calls by date range or by sample: removing a call and
// exporting the list.
#include "frame/widgets/Screen.h"
#include <optional>
#include "history/PhoneLog.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmPhoneLogHistory : public Screen {
    Q_OBJECT
public:
    explicit frmPhoneLogHistory(QWidget* parent = nullptr);

    // The sample whose calls the screen opens on (empty: the last two days).
    QString SampleID;

    void FillG();
    void cmdSearch_Click();
    void cmdExcel_Click();
    void g_Click();
    history::PhoneLogFilter filter() const;

    QRadioButton* optDate;
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QRadioButton* optSampleID;
    QLineEdit* txtSampleID;
    QPushButton* cmdSearch;
    QPushButton* cmdExcel;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;
    FlexGrid* g;

protected:
    void Form_Activate() override;

private:
    bool m_openedOnSample = false;
    // The filter of the calls listed; the export names it, whatever the
    // choices say since (the screen's choices before the first fill).
    std::optional<history::PhoneLogFilter> m_listed;
};

} // namespace qv
