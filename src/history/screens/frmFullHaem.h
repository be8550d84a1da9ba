#pragma once
// The haematology history: a patient's blood counts side by side, newest
// sample first, with the trend chart of one parameter and a direct printout.
#include "history/screens/CumulativeHistory.h"

namespace qv {

class frmFullHaem : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullHaem(QWidget* parent = nullptr);

    QLabel* lblNoRes;       // the number of sample columns
    QLabel* lblAmended;

    // The grid's tooltip for a position (the Film row's comment).
    void grdHaem_MouseMove(int row, int col);

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override;
    void paintGrid() override;
    int firstSampleColumn() const override { return 1; }
    int chartTestColumn() const override { return 0; }
    void beforeActivationFill() override;
    // The refresh searches the range as it stands: From after To finds no
    // samples, without a message.
    bool checksDateOrder() const override { return false; }
};

} // namespace qv
