#pragma once
// The biochemistry history: a patient's biochemistry results over time, with
// the trend chart of one test and the printed cumulative report.
#include "history/screens/CumulativeHistory.h"

namespace qv {

class frmFullBio : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullBio(QWidget* parent = nullptr);

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override;
};

} // namespace qv
