#pragma once
// The biochemistry tests by short name with their decimals and units, in
// print order: decimals step 0 to 4 with a click, units come from the units
// list, moves rearrange the order, and Save stores what changed by short name.
#include "definitions/DeptTestLists.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QPushButton;

namespace qv {

class FlexGrid;
class HeldRepeat;

class frmBioPODPU : public Screen {
    Q_OBJECT
public:
    explicit frmBioPODPU(QWidget* parent = nullptr);

    FlexGrid* grdBio;
    QComboBox* lUnits;
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

    const QList<PodpuRow>& shownRows() const { return m_rows; }
    int markedRow() const { return m_marked; }

    void FillG();
    void FillUnits();
    void grdBio_Click();
    void lUnits_Click();
    void FireUp();
    void FireDown();
    void SaveG();
    void cmdPrint_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void Form_Activate() override;

private:
    void showRows();
    void move(int step);
    void setEditing(bool on);
    bool changed() const;
    void showPending();
    void readAgainKeepingTyped();

    QList<PodpuRow> m_listed; // as read
    QList<PodpuRow> m_rows;   // as shown
    int m_marked = -1;   // index in m_rows
    int m_unitsRow = -1; // the row whose units are being chosen
    bool m_loaded = false;
};

} // namespace qv
