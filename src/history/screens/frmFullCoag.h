#pragma once
// The coagulation history: a patient's clotting results side by side, newest
// sample first, each test (a code with its units) with its units and range,
// the trend chart of one test and the paged printout.
#include "history/screens/CumulativeHistory.h"
#include <QStringList>

namespace qv {

class frmFullCoag : public CumulativeHistory {
    Q_OBJECT
public:
    explicit frmFullCoag(QWidget* parent = nullptr);

    QLabel* lblNoRes;
    // The tests met since the screen opened ("code units"); it only grows.
    const QStringList& List1() const { return m_tests; }

    // Test rows per printed page.
    static QList<int> pageRows(int testRows);

protected:
    bool fillSamples(const QString& countText) override;
    void fillRows(const std::function<void(int, int)>& progress) override;
    QString exportTitle() const override;
    void printReport() override;
    void paintGrid() override;
    bool chartSetsTest() const override { return false; }
    void beforeActivationFill() override;
    // The refresh searches the range as it stands: From after To finds no
    // samples, without a message.
    bool checksDateOrder() const override { return false; }

private:
    QStringList m_tests;
};

} // namespace qv
