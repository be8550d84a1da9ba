#pragma once
// The immunology history: a patient's immunology results over time, one row
// per test and sample type, with its chart, two printed reports and the way
// into the paraprotein history.
#include "history/screens/CumulativeHistory.h"

namespace qv {

class frmFullImm : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullImm(QWidget* parent = nullptr);

    void bPrint_Click();
    void cmdPara_Click();
    QPushButton* bPrint;
    QPushButton* cmdPara;
    QLabel* lblNoRes;
    QLabel* lblHigh;
    QLabel* lblLow;

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override; // the frame print (cmdPrint)
    void paintGrid() override;
    bool chartSetsTest() const override { return false; }
    int firstSampleColumn() const override { return 4; }
    bool unknownCountShowsNoSamples() const override { return true; }

private:
    bool m_narrowType = false;
};

} // namespace qv
