#pragma once
// A sample's isolates: current, repeat and audit rows.
#include "microreports/screens/ResultHistoryScreen.h"

namespace qv {

class frmManageIsolates : public ResultHistoryScreen {
    Q_OBJECT
public:
    explicit frmManageIsolates(QWidget* parent = nullptr);
};

} // namespace qv
