#pragma once
// The fasting ranges of glucose, cholesterol and triglyceride: low, high and
// the printout text of each, the text following the limits as they change.
#include "definitions/DeptTestLists.h"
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
    bool Form_QueryUnload() override;

private:
    bool m_loaded = false;
};

} // namespace qv
