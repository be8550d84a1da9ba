#pragma once
// The blood gas history: a patient's blood gas results over time, one column
// per sample and run time, with its chart; no printout and no export.
#include "history/screens/CumulativeHistory.h"

namespace qv {

class frmFullBga : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullBga(QWidget* parent = nullptr);

    QLabel* sex; // the patient's sex, from the first sample found

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override { return QString(); }
    void printReport() override {}
    void paintGrid() override;
    int chartTestColumn() const override { return 0; }

private:
    // Code and sample-type letter of each test met, in the order first met;
    // kept while the screen is open.
    QList<QPair<QString, QString>> m_entries;
};

} // namespace qv
