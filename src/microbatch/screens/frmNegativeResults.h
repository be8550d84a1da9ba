#pragma once
// The wordings offered for a culture without growth, per site: an addition or
// a delete is stored at once; only a new order waits for Save.
#include "microbatch/MicroGridRows.h"
#include "microbatch/NegativeResultOrder.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmNegativeResults : public Screen {
    Q_OBJECT
public:
    explicit frmNegativeResults(QWidget* parent = nullptr);

    QComboBox* cmbSite;
    FlexGrid* g;
    QLineEdit* txtCode;
    QComboBox* cmbText;
    QPushButton* cmdAdd;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    QPushButton* cmdXL;
    QPushButton* bcancel;
    QLabel* lblExcelInfo;

    const MicroGridRows& model() const { return m_rows; }

    void FillCombos();
    void FillG();
    void FireUp();
    void FireDown();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void g_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdSave_Click();
    void showGrid();
    void move(bool up);
    // The wordings in the order shown, and whether it differs from the
    // order the site's list was read in.
    QStringList namesShown() const;
    bool orderChanged() const;
    bool saveOrder();
    void retakeOrder();
    void showMoveButtons(bool on);

    MicroGridRows m_rows{2};
    QStringList m_loadedOrder; // the site's wordings as read
    QList<ReadNegativeResult> m_read; // and as stored, for a save over them
    QString m_site;            // the site whose list is shown
};

} // namespace qv
