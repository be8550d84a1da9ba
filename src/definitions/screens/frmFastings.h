#pragma once
// The fasting ranges of glucose, cholesterol and triglyceride: low, high and
// the printout text of each, the text following the limits as they change.
// Save writes only the boxes changed, over the values shown; leaving with
// changes unsaved asks "Cancel without saving?".
#include "definitions/DeptTestLists.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include <array>

class QLineEdit;
class QPushButton;

namespace qv {

class frmFastings : public Screen {
    Q_OBJECT
public:
    explicit frmFastings(QWidget* parent = nullptr);

    std::array<QLineEdit*, 3> tLow{};
    std::array<QLineEdit*, 3> tHigh{};
    std::array<QLineEdit*, 3> tText{};
    QPushButton* bSave;
    QPushButton* bCancel;

    void Form_Load();
    void bSave_Click();

protected:
    void Form_Activate() override;

private:
    // The checks, then the changed names written; false when refused.
    bool save();
    void reloadKeepingTyped();
    void showPending();

    std::array<EditRecord*, 3> m_rec{}; // glucose, cholesterol, triglyceride
    bool m_loaded = false;
};

} // namespace qv
