#pragma once
// The endocrinology history: a patient's endocrinology results over time,
// filled sample by sample from the result collections, with its chart and
// printed cumulative report.
#include "history/screens/CumulativeHistory.h"

namespace qv {

class frmFullEnd : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullEnd(QWidget* parent = nullptr);

    void bPrint_Click();
    QPushButton* bPrint;
    QLabel* lblNoRes;

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override;
    void paintGrid() override;
    int chartMinDays() const override { return 2; }
    bool chartSetsTest() const override { return false; }
    void beforeActivationFill() override;
    bool checksDateOrder() const override { return false; }
    bool unknownCountShowsNoSamples() const override { return true; }

private:
    // The test codes met in the samples, in the order first met; kept while
    // the screen is open, so a row once laid stays.
    QStringList m_codes;
};

} // namespace qv
