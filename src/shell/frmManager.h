#pragma once
// The log-on screen, which grows into the user administration view for a user
// of group Administrators, and the screen that sets up the first
// administrator of a new database.
#include "frame/widgets/Screen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

class EditRecord;
class FlexGrid;

class frmManager : public Screen {
    Q_OBJECT
public:
    explicit frmManager(QWidget* parent = nullptr);

    // Which groups the log-on list offers (set by the opener before showing).
    bool LookUp = false;
    bool Operator = false;        // group Users
    bool Manager = false;         // Managers
    bool Secretary = false;       // Secretarys
    bool Administrator = false;   // Administrators
    bool HistoLookUp = false;
    bool Microbiologists = false;
    bool SysManager = false;      // kept for callers; nothing reads it

    // Grid columns.
    enum { colInUse = 0, colName, colCode, colMemberOf, colLogOffDelay, colPassword, colGuard, colCount };

    // Log-on view.
    QComboBox* cmbUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdHide;

    // Administration view.
    QWidget* fraAdmin;
    FlexGrid* g;
    QGroupBox* fraShow;
    QCheckBox* chkLookUp;
    QCheckBox* chkUsers;
    QCheckBox* chkManagers;
    QCheckBox* chkSecretarys;
    QCheckBox* chkAdministrators;
    QCheckBox* chkHistoLookUp;
    QGroupBox* fraAdd;
    QLineEdit* txtName;
    QLineEdit* txtCode;
    QLineEdit* txtPass;
    QLineEdit* txtConfirm;
    QComboBox* cmbMemberOf;
    QLineEdit* txtLogOff;
    QToolButton* udLogOffUp;
    QToolButton* udLogOffDown;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    bool adminView() const { return m_adminView; }
    int failedAttempts() const { return m_failures; }

    // Handlers.
    void FillCombo();
    void cmbUserName_Click();
    void cmbUserName_LostFocus();
    void txtPassword_LostFocus();
    void cmdOK_Click();
    void cmdHide_Click();
    void cmdCancel_Click();
    void cmdSave_Click();
    void FillG();
    void chkShow_MouseUp(QCheckBox* box);
    void g_Click();
    void g_MouseDown(Qt::MouseButton button);
    void g_MouseMove(Qt::MouseButtons buttons);
    void g_MouseUp(Qt::MouseButton button);
    void takeStoredListOrder();

protected:
    void Form_Activate() override;
    void Form_Deactivate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The forced change of an expired password; false only when nobody was
    // there to answer (the log-on is then abandoned).
    bool NewPass();
    void AskFirstAdministrator();
    void showCompact();
    void showAdministration();
    QStringList groupsOffered() const;
    QStringList groupsShown() const;
    void setRowTips(int row);

    int m_failures = 0;
    // A box telling of a failed log-on is open, and it took the screen's activation.
    bool m_tellingOfFailure = false;
    bool m_boxOverFailure = false;
    bool m_adminView = false;
    bool m_firstAdminAsked = false;
    bool m_nextSortDescending = true;
    bool m_dragArmed = false;
    int m_pressRow = -1;
    QStringList m_dragCells;
    int m_dragRow = -1;
    EditRecord* m_add = nullptr; // the add panel's boxes
};

// Sets up the first administrator of a database that has none: name, code and
// password (twice).
class frmFirstAdministrator : public Screen {
    Q_OBJECT
public:
    explicit frmFirstAdministrator(QWidget* parent = nullptr);

    QLabel* lblNote;
    QLineEdit* txtName;
    QLineEdit* txtCode;
    QLineEdit* txtPass;
    QLineEdit* txtConfirm;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The stored name of the administrator created; empty when none was.
    QString CreatedName;

    void cmdOK_Click();

private:
    EditRecord* m_typed = nullptr;
};

} // namespace qv
