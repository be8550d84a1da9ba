#pragma once
// The paraprotein history: a patient's results of the configured paraprotein
// and immunoglobulin tests over time, with its chart and printed report.
#include "history/screens/CumulativeHistory.h"

namespace qv {

class frmFullParaImm : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullParaImm(QWidget* parent = nullptr);

    void bPrint_Click();
    QPushButton* bPrint;
    QLabel* lblNoRes;

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override;
    void paintGrid() override;
    bool chartSetsTest() const override { return false; }

private:
    QStringList m_codes; // kept while the screen is open
};

} // namespace qv
