#pragma once
// The automatic comment rules of one discipline: the tests, the chosen test's
// rules, and the boxes of a new rule (numeric or text criterion, period,
// comment and its type). Rules are added and deleted, never changed in
// place; their order is kept by the move buttons.
#include "definitions/AutoComments.h"
#include "frame/widgets/Screen.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class EditRecord;

class FlexGrid;

class frmAutoGenerateComments : public Screen {
    Q_OBJECT
public:
    explicit frmAutoGenerateComments(QWidget* parent = nullptr);

    // "Biochemistry", "Immunology" or "Endocrinology", set before showing.
    QString Discipline;

    QLabel* lblDiscipline;
    QListWidget* lstParameter;
    FlexGrid* g;
    FlexGrid* gAll; // hidden: every test's rules for the export of all
    QGroupBox* fraNumeric;
    QComboBox* cmbCriteria;
    QLineEdit* txtValue0;
    QLineEdit* txtValue1;
    QGroupBox* fraText;
    QComboBox* cmbTextCriteria;
    QLineEdit* txtText;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QPlainTextEdit* txtComment;
    QLabel* lblMaximum;
    QRadioButton* optResultComment;
    QRadioButton* optGenericComment;
    QPushButton* cmdSave;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;
    QPushButton* cmdExcel;
    QPushButton* cmdExcelAll;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;

    bool numericMode() const { return m_numeric; }
    const QList<AutoCommentRule>& shownRules() const { return m_rules; }

    void lstParameter_Click();
    void FillG();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdExcel_Click();
    void cmdExcelAll_Click();
    void commentTypeChosen();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString parameter() const;
    void setMode(bool numeric);
    void criteriaChosen();
    void resetEntry();
    void clearMarks();
    void commentEdited();
    void g_Click();
    void move(int step);
    void saveOrder();
    void takeStoredOrder();
    // The rule typed added to the test shown; false when refused (no comment).
    bool save();

    // The rule being typed: asked about when another test is chosen or the
    // screen is left.
    EditRecord* m_entry;
    int m_shownRow = -1;
    QList<AutoCommentRule> m_rules;
    int m_marked = -1;
    bool m_numeric = true;
    bool m_loaded = false;
    bool m_cutting = false;
};

} // namespace qv
