#pragma once
// Recording a telephoned result: to whom (ward or GP, the person's title and
// name), for which departments, with a comment. Saving writes the call and
// appends a sentence about it to the departments' comments.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "history/PhoneLog.h"
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class ClockTimer;

class frmPhoneLog : public Screen {
    Q_OBJECT
public:
    explicit frmPhoneLog(QWidget* parent = nullptr);

    // Set by the opener before the show.
    QString SampleID;  // as stored (microbiology with its offset)
    QString GP;        // the ward's or GP's name
    QString WardOrGP;  // "GP" or "Ward"
    QString Caller;    // "General" or "Micro"
    // The opener's comment boxes the sentence goes into (none: the store only).
    history::PhoneCommentBoxes* Boxes = nullptr;

    void cmdSave_Click();
    void cmdHistory_Click();
    void optWard_MouseUp();
    void optGP_MouseUp();
    // The call as the controls hold it.
    history::PhoneCall call() const;

    QComboBox* cmbTitle;
    QLineEdit* txtName;
    QRadioButton* optWard;
    QRadioButton* optGP;
    QComboBox* cmbWard;
    QComboBox* cmbGP;
    QLineEdit* txtComment;
    std::array<QCheckBox*, history::PhoneDepartments> chkDiscipline;
    QLabel* lblSampleID;
    QLabel* lblPhonedBy;
    QLabel* lblDateTime;
    QPushButton* cmdSave;
    QPushButton* cmdHistory;
    QPushButton* cmdCancel;
    ClockTimer* Timer1;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    void fillBoxes();
    void showClock();
    // Save and Yes to the guard's question: false when the call was not recorded.
    bool recordCall();
    bool m_prepared = false;
    // Who makes the call: the user logged on when the screen was prepared.
    QString m_phonedBy;
    // The call as typed, against the screen as prepared.
    EditRecord* m_call = nullptr;
};

} // namespace qv
