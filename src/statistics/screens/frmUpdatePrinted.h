#pragma once
// The master buttons: each marks a department's unprinted results printed or
// removes its outstanding requests, in one statement, once the user has said
// Yes to the button's caption as a question.
#include "frame/widgets/Screen.h"
#include "statistics/MasterButtons.h"

class QPushButton;

namespace qv {

class frmUpdatePrinted : public Screen {
    Q_OBJECT
public:
    explicit frmUpdatePrinted(QWidget* parent = nullptr);

    void button_Click(statistics::MasterButton b);

    // In the order of MasterButton.
    QPushButton* bHaem;
    QPushButton* bBio;
    QPushButton* bCoag;
    QPushButton* bImm;
    QPushButton* cmdSetEndo;
    QPushButton* bBGA;
    QPushButton* bRemoveBioRequests;
    QPushButton* bRemoveCoagRequests;
    QPushButton* bRemoveImmRequests;
    QPushButton* cmdRemoveEndo;
};

} // namespace qv
