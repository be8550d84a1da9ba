#pragma once
// The faeces work of a period: samples, occult bloods, C. difficile, ova and
// parasites, viruses, parasites, H. pylori, Red Sub and cultures, one count
// to a label.
#include "frame/widgets/Screen.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace qv {

class frmMicroTotals : public Screen {
    Q_OBJECT
public:
    explicit frmMicroTotals(QWidget* parent = nullptr);

    void Calc();

    QDateEdit* calFrom;
    QDateEdit* calTo;
    QPushButton* bCalc;
    QPushButton* cmdCancel;
    QLabel* lTotFaeces;
    QLabel* lOB[3];
    QLabel* lblCDiff;
    QLabel* lOP;
    QLabel* lblRota;
    QLabel* lblAdeno;
    QLabel* lblCrypto;
    QLabel* lblGiardia;
    QLabel* lblHPylori;
    QLabel* lblRedSub;
    QLabel* lblCultured;
};

} // namespace qv
