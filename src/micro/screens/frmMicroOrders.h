#pragma once
// The microbiology orders screen: urine tests with the urine sample type, or
// faecal tests, and the microbiology analyser panels of one sample. The ticks
// are a record compared with the orders as loaded: another number, the
// arrows, Exit, Escape and the close box ask "Cancel without Saving?" when
// they differ (Yes gives them up, No stays); Save stores them.
#include "frame/widgets/Screen.h"
#include "micro/MicroOrders.h"
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmMicroOrders : public Screen {
    Q_OBJECT
public:
    explicit frmMicroOrders(QWidget* parent = nullptr);

    QLineEdit* txtSampleID;
    QToolButton* UpDown1_up;
    QToolButton* UpDown1_down;
    QLineEdit* txtChart;
    QLineEdit* txtName;
    QLineEdit* txtDoB;
    QLineEdit* txtSex;
    std::array<QRadioButton*, 6> optU{};
    std::array<QCheckBox*, 3> chkUrine{};
    std::array<QCheckBox*, 18> chkFaecal{};
    QCheckBox* chkKCandS;
    FlexGrid* GrdMicroPanel;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // Loads the sample in the number box and its panels.
    void LoadDetails();
    void LoadMicroPanel();
    void chkFaecal_Click(int index);
    void chkKCandS_Click();
    void GrdMicroPanel_Click(int row);
    void cmdSave_Click();
    void cmdCancel_Click();
    bool panelTicked(int row) const;

    // The ticks, the urine type or the panels differ from the orders as loaded.
    bool changed() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;

private:
    void loadNumber();
    bool saveShown();
    QString panelTicks() const;
    void showPanelTicks(const QString& ticks);
    QString urineType() const;
    QList<micro::MicroPanel> tickedPanels() const;
    void reloadKeepingTicks();
    bool m_loaded = false;
    QString m_loadedNumber;
    EditRecord* m_orders = nullptr;
    // What the save writes over: the order rows, the urine type and the
    // panels ticked, as read.
    micro::MicroOrdersRead m_read;
    QString m_urineTypeAtRead;
    QList<micro::MicroPanel> m_panelsAtRead;
};

} // namespace qv
