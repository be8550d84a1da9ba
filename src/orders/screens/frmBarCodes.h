#pragma once
// The control barcode editor: new codes scanned for eleven of the order
// screen's control words (orders/OrderBarcodes.h). Only rows that exist are
// changed; Save shows once a box is typed into.
#include "frame/widgets/Screen.h"

class QLineEdit;
class QPushButton;

namespace qv {

class frmBarCodes : public Screen {
    Q_OBJECT
public:
    explicit frmBarCodes(QWidget* parent = nullptr);

    QLineEdit* txtSave;
    QLineEdit* txtCancel;
    QLineEdit* txtClear;
    QLineEdit* txtRandom;
    QLineEdit* txtFasting;
    QLineEdit* txtA;
    QLineEdit* txtB;
    QLineEdit* txtFBC;
    QLineEdit* txtESR;
    QLineEdit* txtRetics;
    QLineEdit* txtMonoSpot;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmdSave_Click();

protected:
    bool Form_QueryUnload() override;

private:
    // The box of each edited row, in saving order.
    QList<QLineEdit*> boxesInSavingOrder() const;
};

} // namespace qv
