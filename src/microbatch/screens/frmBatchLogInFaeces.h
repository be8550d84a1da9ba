#pragma once
// Faeces batch sample log-in: the faecal tests requested for every number of
// a range.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "microbatch/BatchLogIn.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv {

class frmBatchLogInFaeces : public Screen {
    Q_OBJECT
public:
    explicit frmBatchLogInFaeces(QWidget* parent = nullptr);

    static constexpr int BoxCount = 14;
    // C & S, Salmonella / Shigella, Campylobacter, Coli 0157, Cryptosporidium,
    // Rota, Adeno, the three Occult Bloods, O / P, Toxin A/B, H.Pylori, Red Sub.
    QCheckBox* chkFaecal[BoxCount];
    QCheckBox* chkKCandS;
    QLineEdit* txtFromNumber;
    QLineEdit* txtToNumber;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

private:
    // True when the range was written.
    bool SaveDetails();
    void chkKCandS_MouseUp();
    void chkFaecal_MouseUp();
    micro::FaecalOrder order() const;

    // The requests and the range chosen, against the screen as opened or last logged in.
    EditRecord* m_logIn = nullptr;
};

} // namespace qv
