#pragma once
// The faecal and urine order screens of a microbiology sample, and the urine
// type picker. Each loads the order when it is shown and when another number
// is typed; its ticks are a record compared with the order as loaded, and
// the screen's guard asks "Cancel without Saving?" (Yes gives them up, No
// stays) before another number, Exit, Escape or the close box drops them.
#include "frame/widgets/Screen.h"
#include "micro/MicroOrders.h"
#include <QString>
#include <array>
#include <utility>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
class FlexGrid;
class frmEditMicrobiologyNew;

class frmMicroOrderFaecesNew : public Screen {
    Q_OBJECT
public:
    explicit frmMicroOrderFaecesNew(QWidget* parent = nullptr);

    QLineEdit* txtSampleID;
    std::array<QCheckBox*, 18> chkFaecal{};
    QCheckBox* chkKCandS;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void LoadFaecalOrders();
    void chkFaecal_Click(int index);
    void chkKCandS_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

    // The ticks differ from the order as loaded.
    bool changed() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool Form_QueryUnload() override;
    void Form_Unload() override { m_loaded = false; }

private:
    bool SaveDetails();
    void paintOrder();
    bool m_loaded = false;
    QString m_loadedNumber;
    EditRecord* m_order = nullptr;
    micro::MicroOrdersRead m_read; // the order as read: what a save writes over
};

class frmMicroOrderUrine : public Screen {
    Q_OBJECT
public:
    explicit frmMicroOrderUrine(QWidget* parent = nullptr);

    QLineEdit* txtSampleID;
    std::array<QCheckBox*, 3> chkUrine{};
    std::array<QRadioButton*, 6> optU{};
    FlexGrid* grdUrineTests;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    // The caption of the chosen urine type; empty when none.
    QString SiteDetails() const;

    void LoadDetails();
    void grdUrineTests_Click(int row);
    void cmdSave_Click();
    void cmdCancel_Click();
    // The grid row of a test shows the green tick.
    bool ticked(int row) const;

    // The requests, the urine type or the tests differ from the order as loaded.
    bool changed() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool Form_QueryUnload() override;

private:
    void InitializeGrid();
    bool SaveDetails();
    QString testTicks() const;
    void showTestTicks(const QString& ticks);
    void paintOrder();
    bool m_loaded = false;
    QString m_loadedNumber;
    EditRecord* m_order = nullptr;
    micro::MicroOrdersRead m_read; // the order as read: what a save writes over
};

class frmMicroUrineSite : public Screen {
    Q_OBJECT
public:
    explicit frmMicroUrineSite(QWidget* parent = nullptr);
    std::array<QRadioButton*, 4> optU{};
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QString Details() const;
};

// The sample screen's faecal order: the order screen for its number, then
// its single-test tabs follow the order.
void OrderFaeces(frmEditMicrobiologyNew& f);
// The urine order of a typed number: the urine type chosen ("" when the
// screen was left without saving) and whether reducing substances were asked for.
std::pair<QString, bool> OrderUrine(const QString& typed);

} // namespace qv
