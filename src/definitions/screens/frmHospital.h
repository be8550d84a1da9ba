#pragma once
// The hospitals that samples, GPs, clinicians and wards belong to: the code
// list "HO", whose codes the GP, clinician and ward lists carry.
#include "definitions/screens/CodeListScreen.h"

namespace qv {

class frmHospital : public CodeListScreen {
    Q_OBJECT
public:
    explicit frmHospital(QWidget* parent = nullptr);

protected:
    QString listType() const override { return QStringLiteral("HO"); }
    QString printHeading() const override { return QStringLiteral("Hospitals"); }
    void Form_Activate() override;

private:
    bool m_loaded = false;
};

} // namespace qv
