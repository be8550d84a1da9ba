#pragma once
// The control barcode editor: new codes scanned for eleven of the order
// screen's control words (orders/OrderBarcodes.h). Each box is the Code of
// its row as read; Save shows while a box differs from it and writes only
// those, over the codes read. Leaving with such a box asks "Cancel without
// Saving?".
#include "frame/widgets/Screen.h"

class QLineEdit;
class QPushButton;

namespace qv {

class EditRecord;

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

private:
    // The box of each edited row, in saving order.
    QList<QLineEdit*> boxesInSavingOrder() const;
    // Each box's row, in saving order.
    QList<EditRecord*> m_rows;
};

} // namespace qv
