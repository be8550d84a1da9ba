#pragma once
// A sample's sensitivities: current, repeat and audit rows.
#include "microreports/screens/ResultHistoryScreen.h"

namespace qv {

class frmManageSensitivities : public ResultHistoryScreen {
    Q_OBJECT
public:
    explicit frmManageSensitivities(QWidget* parent = nullptr);
};

} // namespace qv
