#pragma once
// Urine batch sample log-in: the sample type and the urine tests requested
// for every number of a range.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "microbatch/BatchLogIn.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class frmBatchLogInUrine : public Screen {
    Q_OBJECT
public:
    explicit frmBatchLogInUrine(QWidget* parent = nullptr);

    QRadioButton* optU[6];  // MSU, CSU, BSU, SPA, FVU, EMU
    QCheckBox* chkUrine[3]; // C & S, Pregnancy, Red Sub
    QLineEdit* txtFromNumber;
    QLineEdit* txtToNumber;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

private:
    // Save and Yes to the guard's question: false when nothing was logged in.
    bool SaveTestsRequested();

    QString m_sampleType = QStringLiteral("MSU");
    // The type, the requests and the range chosen, against the screen as opened.
    EditRecord* m_logIn = nullptr;
};

} // namespace qv
