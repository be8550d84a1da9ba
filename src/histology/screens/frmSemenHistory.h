#pragma once
// Every semen analysis of one patient name in one grid.
#include "frame/widgets/Screen.h"

class QLabel;
class QPushButton;

namespace qv {

class FlexGrid;

class frmSemenHistory : public Screen {
    Q_OBJECT
public:
    explicit frmSemenHistory(QWidget* parent = nullptr);

    void FillG();
    // The patient name searched for, as the opener holds it; lblName shows it
    // and is never read back.
    void setName(const QString& name);
    QString name() const { return m_name; }

    QLabel* lblName;
    QLabel* lblChart;
    FlexGrid* grdHistory;
    QPushButton* bCancel;

protected:
    void Form_Activate() override;

private:
    QString m_name;
};

} // namespace qv
