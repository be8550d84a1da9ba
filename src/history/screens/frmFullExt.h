#pragma once
// The referred-test history: a patient's referred tests side by side, newest
// sample first, results as returned, with the trend chart of one test and a
// plain printout of the grid.
#include "history/screens/CumulativeHistory.h"
#include <QStringList>

namespace qv {

class frmFullExt : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullExt(QWidget* parent = nullptr);

    // The analytes met since the screen opened; it only grows.
    const QStringList& List1() const { return m_analytes; }

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override;
    void paintGrid() override;
    bool chartSetsTest() const override { return false; }

private:
    QStringList m_analytes;
};

} // namespace qv
