#pragma once
// The biochemistry workload of a period by category of requester, with its
// printout (frmBiochemistryUsage); and the same workload per GP, with each
// GP's share of the GPs' work and of the laboratory's (frmGPStats, opened from
// the first).
#include "frame/widgets/Screen.h"
#include "statistics/Counters.h"
#include "statistics/Periods.h"
#include <QDate>

class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmBiochemistryUsage : public Screen {
    Q_OBJECT
public:
    explicit frmBiochemistryUsage(QWidget* parent = nullptr);

    void o_Click(int index);
    void Bstart_Click();
    void RemoveUnwanted();
    void bprint_Click();
    void bGP_Click();

    QDateEdit* calFromDate;
    QDateEdit* calToDate;
    QRadioButton* o[7];
    QPushButton* Bstart;
    QPushButton* bprint;
    QPushButton* bcancel;
    QPushButton* bGP;
    QProgressBar* bar;
    QLineEdit* bsamples;
    QLineEdit* btests;
    QLineEdit* tpers;
    FlexGrid* g;
    QLabel* l[11];

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void paintSpacers();
    // The category labels beside the grid rows they name.
    void placeLabels();

    statistics::Counterbs m_counts;
    qint64 m_samples = 0;
    qint64 m_tests = 0;
    // The period the figures on show were counted for: the dates in the boxes
    // may have moved since without a count.
    QDate m_countedFrom, m_countedTo;
};

class frmGPStats : public Screen {
    Q_OBJECT
public:
    explicit frmGPStats(QWidget* parent = nullptr);

    // The period and the laboratory's totals, as the usage screen hands them over.
    void setLaboratoryTotals(const QDate& from, const QDate& to, qint64 samples, qint64 tests,
                             const QString& testsPerSample);
    void calculate();
    void g_Click();
    void bPrint_Click();

    QDateEdit* calFromDate;
    QDateEdit* calToDate;
    QLineEdit* bsamples;
    QLineEdit* btests;
    QLineEdit* tpers;
    FlexGrid* g;
    QPushButton* bPrint;
    QPushButton* bcancel;

protected:
    void Form_Activate() override;

private:
    qint64 m_labSamples = 0;
    qint64 m_labTests = 0;
    bool m_sortAscending = false;
    // The period of the figures on show (statistics::shownPeriod).
    statistics::Period m_counted;
};

} // namespace qv
