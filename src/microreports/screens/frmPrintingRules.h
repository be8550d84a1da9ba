#pragma once
// The print formatting rules: "If" a name "contains" a text "then make it"
// bold, italic and/or underlined. The grid is the working copy: the stored
// rules of each type chosen, kept as read, and the rules added, until Save
// stores what was added over what was read. Leaving while rules were added or
// the rule boxes hold typing asks "Cancel without Saving?".
#include "frame/widgets/Screen.h"
#include "microreports/PrintingRules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmPrintingRules : public Screen {
    Q_OBJECT
public:
    explicit frmPrintingRules(QWidget* parent = nullptr);

    // The rules the grid shows, in its order.
    QList<PrintingRule> rules() const { return m_rules.shown(); }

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

private:
    void cmbType_Click();
    void cmdAddRule_Click();
    void cmdSave_Click();
    // Draws the rules as they stand.
    void showRules();
    // Empties the rule boxes and takes them as empty (nothing typed).
    void clearRuleBoxes();

    PrintingRuleList m_rules;
    EditRecord* m_ruleBoxes = nullptr;
};

} // namespace qv
