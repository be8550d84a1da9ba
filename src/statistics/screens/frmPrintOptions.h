#pragma once
// The range print: the reports of a range of sample numbers of one department
// (or the urines of a range of run days) queued one after another for the
// outside printing program. "&Stop Print" ends a run after the sample being
// queued; the screen closes once the run has ended.
#include "frame/widgets/Screen.h"
#include "statistics/BulkPrinting.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv {

class frmPrintOptions : public Screen {
    Q_OBJECT
public:
    explicit frmPrintOptions(QWidget* parent = nullptr);

    void FillToAndFrom();
    void optDept_Click(int index);
    void cmdPrint_Click();
    void cmdStop_Click();
    bool printing() const { return m_printing; }

    statistics::RangeDept dept() const;
    statistics::RangeSelection selection() const;

    QRadioButton* optDept[7];
    QRadioButton* v[3];
    QLineEdit* tfrom;
    QLineEdit* tto;
    QSpinBox* spnFrom;
    QSpinBox* spnTo;
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QGroupBox* fraNumSample2Print;
    QLabel* lblNum2Print;
    QPushButton* cmdGet;
    QPushButton* cmdPrint;
    QPushButton* cmdStop;
    QPushButton* cmdCancel;

Q_SIGNALS:
    // A report was queued during a run (the count so far).
    void sampleQueued(int count);

protected:
    bool Form_QueryUnload() override;

private:
    void paintCaptions();
    void hideCount();
    // Queues the numbers one after another until the last, a Stop or a
    // failure (`failed` then names the sample and how many were not queued);
    // the number queued.
    int runQueue(statistics::RangeDept d, statistics::RangeRun& run, std::optional<statistics::RangeFailure>& failed);

    bool m_printing = false;
    bool m_stopAsked = false;
};

} // namespace qv
