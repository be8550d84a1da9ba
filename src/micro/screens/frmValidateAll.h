#pragma once
// The validate-all confirmation: before a microbiology report is printed or
// released, the sections that hold results but are not validated are offered
// as boxes; the ticked ones are validated. With nothing to offer the screen
// closes as soon as it is shown.
#include "frame/widgets/Screen.h"
#include "micro/ValidateAll.h"
#include <array>

class QCheckBox;
class QPushButton;

namespace qv {

class frmValidateAll : public Screen {
    Q_OBJECT
public:
    explicit frmValidateAll(QWidget* parent = nullptr);

    // Set by the caller before the screen is shown.
    qint64 SampleIDToValidate = 0;
    bool BloodCultureTabShown = false;

    void cmdValidateMicro_Click();

    std::array<QCheckBox*, ValidateAllSections> chkSections{};
    QPushButton* cmdValidateMicro;
    QPushButton* bCancel;

protected:
    void showEvent(QShowEvent* e) override;
    void Form_Activate() override;

private:
    void loadBoxes();
    ValidateAllBoxes m_boxes = ValidateAllDesign();
    bool m_loaded = false;
};

} // namespace qv
