#pragma once
// The about box: the program's title and version, the system information
// button and, for a manager, a door to the system functions screen (a
// Ctrl-click on the box's background; the screen asks for the options
// password, within the main window's limit on wrong answers to it).
#include "frame/widgets/Screen.h"
#include <memory>

class QLabel;
class QPushButton;

namespace qv {

class PasswordAttempts;

class frmAbout : public Screen {
    Q_OBJECT
public:
    // optionsAttempts: the count of wrong answers to the options password the
    // main window keeps for its options gate, so that the door adds no tries
    // of its own; without one the box keeps its own count.
    explicit frmAbout(QWidget* parent = nullptr, PasswordAttempts* optionsAttempts = nullptr);
    ~frmAbout() override;

    QLabel* picIcon;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription;
    QLabel* lblDisclaimer;
    QLabel* lblCtrl;         // where the Ctrl-click is acknowledged
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
    QPushButton* Command1;   // hidden; does nothing

    void cmdSysInfo_Click();
    // A press on the box's background.
    void Form_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

    // What the system information button shows: the program's and Qt's
    // versions and, per site, its name, database engine and server version.
    static QString SystemInformation();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    std::unique_ptr<PasswordAttempts> m_ownAttempts;
    PasswordAttempts* m_attempts;
};

} // namespace qv
