#pragma once
// The choice between a chart number and a casualty number when a typed
// hospital number matches both (or one of them twice) in the
// patient-administration feed.
#include "frame/core/basLibrary.h"
#include "frame/widgets/Screen.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace qv {

class frmDemogCheck : public Screen {
    Q_OBJECT
public:
    explicit frmDemogCheck(QWidget* parent = nullptr);

    // "CHART", "AandE", or "" (none chosen, or the window closed).
    QString IDType() const { return m_IDType; }

    // Index 1 the chart number, 2 the casualty number.
    QGroupBox* Frame1[3] = {};
    QLabel* lName[3] = {};
    QLabel* lAddress[3] = {};
    QLabel* lDoB[3] = {};
    QPushButton* bSelect[3] = {};
    QPushButton* bNone = nullptr;

protected:
    void Form_Unload() override;

private:
    QString m_IDType;
};

// Shows the chooser with the patient of the chart number and of the casualty
// number (one that matched nothing is offered no button) and returns the
// choice as IDType gives it.
QString ChooseDemographics(const DemogMatch& chart, const DemogMatch& aandE);

} // namespace qv
