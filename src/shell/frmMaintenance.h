#pragma once
// The maintenance screen: removes every row of one sample number from the
// main general laboratory tables, after a question that names the sample.
//
//   qv::Screen::instance<qv::frmMaintenance>().showModal();
// (the main window asks for the options password first)
#include "frame/widgets/Screen.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class frmMaintenance : public Screen {
    Q_OBJECT
public:
    explicit frmMaintenance(QWidget* parent = nullptr);

    QLineEdit* txtSampleID;
    QLabel* lblWarning;
    QGroupBox* fraAutoSelect;
    QRadioButton* optAuto[5]; // Haematology, Biochemistry, Coagulation, Externals, Demographics
    QPushButton* cmdRemove;
    QPushButton* cmdCancel;

    void optAuto_Click(int index);
    void cmdRemove_Click();
};

} // namespace qv
