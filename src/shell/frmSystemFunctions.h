#pragma once
// The system functions screen: the definition-index rebuild for a range of run
// dates. Only a manager who gives the options password reaches it:
//
//   qv::frmSystemFunctions::ShowForManager(attempts);   // asks, then shows modally
#include "frame/widgets/Screen.h"

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace qv {

class PasswordAttempts;

class frmSystemFunctions : public Screen {
    Q_OBJECT
public:
    explicit frmSystemFunctions(QWidget* parent = nullptr);

    // The way in: a user of a group named Managers is asked for the options
    // password; when it passes, the screen is shown modally. Returns true when
    // the screen was shown. Wrong answers count in `attempts`, the options
    // password's limit that the main window's options gate counts in too:
    // while it is reached the user is told so and not asked.
    static bool ShowForManager(PasswordAttempts& attempts);

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QCheckBox* chkBio;
    QCheckBox* chkBioRepeat;
    QCheckBox* chkEnd;
    QCheckBox* chkEndRepeat;
    QCheckBox* chkImm;
    QCheckBox* chkImmRepeat;
    QPushButton* cmdUpdate;

    void cmdUpdate_Click();
    // Freezes the ranges of one sample's results or repeats ("Results" or
    // "Repeats") of a discipline ("Bio", "End", "Imm"); a failure is logged
    // and abandons that sample's table only.
    void LoadResults(const QString& discipline, qint64 sampleId, const QString& table);

private:
    bool m_passed = false; // the way in was taken
};

} // namespace qv
