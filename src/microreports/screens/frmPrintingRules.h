#pragma once
// The print formatting rules: "If" a name "contains" a text "then make it"
// bold, italic and/or underlined. The grid is the working copy: the stored
// rules of each type chosen, and the rules added, until Save stores them all.
#include "frame/widgets/Screen.h"
#include "microreports/PrintingRules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmPrintingRules : public Screen {
    Q_OBJECT
public:
    explicit frmPrintingRules(QWidget* parent = nullptr);

    // The rules the grid shows, in its order.
    const QList<PrintingRule>& rules() const { return m_rules; }

    void PopulateTestNames();
    void FillGrid();

    QComboBox* cmbType;
    QComboBox* cmbTestName;
    QLineEdit* txtCriteria;
    QCheckBox* chkBold;
    QCheckBox* chkItalic;
    QCheckBox* chkUnderline;
    QPushButton* cmdAddRule;
    QPushButton* cmdSave;
    QPushButton* cmdExit;
    FlexGrid* g;

protected:
    bool Form_QueryUnload() override;

private:
    void cmbType_Click();
    void cmdAddRule_Click();
    void cmdSave_Click();
    void showRule(const PrintingRule& r);

    QList<PrintingRule> m_rules;
    bool m_added = false; // a rule added since the rules were last saved
};

} // namespace qv
