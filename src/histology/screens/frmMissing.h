#pragma once
// The year's registered histology or cytology case numbers checked for gaps
// and doubles, with the cases not validated and those without report text.
#include "frame/widgets/Screen.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv {

class FlexGrid;

class frmMissing : public Screen {
    Q_OBJECT
public:
    explicit frmMissing(QWidget* parent = nullptr);

    void bStart_Click();
    // The texts of a one-column grid, top to bottom.
    static QStringList column(const FlexGrid* grid);

    QRadioButton* oDept[2]; // 0 Cytology, 1 Histology
    QLineEdit* tYear;
    QSpinBox* udYear;
    QPushButton* bStart;
    QPushButton* bCancel;
    QPlainTextEdit* tInfo;
    FlexGrid* g;
    FlexGrid* gIncomp;
    QProgressBar* pb;
};

} // namespace qv
