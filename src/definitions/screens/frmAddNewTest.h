#pragma once
// A new biochemistry, immunology or endocrinology test: one row covering
// every age with safe default ranges. The caller sets Department.
#include "frame/widgets/Screen.h"
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmAddNewTest : public Screen {
    Q_OBJECT
public:
    explicit frmAddNewTest(QWidget* parent = nullptr);

    QString Department;

    QLineEdit* tLongName;
    QLineEdit* tShortName;
    QLineEdit* tcode;
    QLineEdit* txtHost;
    QComboBox* cunits;
    QComboBox* cSampleType;
    QComboBox* cCat;
    std::array<QRadioButton*, 3> optAnal{};
    FlexGrid* grdEnd;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

    void Form_Load();
    void cmdSave_Click();

protected:
    void Form_Activate() override;

private:
    // The checks, then the test added; false (the form stays) when refused.
    bool save();
    // The boxes of the test to add: typed and not added is asked about on
    // leaving (Escape, Exit, the close box).
    EditRecord* m_new;
    bool m_activated = false;
};

} // namespace qv
