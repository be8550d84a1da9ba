#pragma once
// The microbiology audit viewer: for one sample and one of twelve tables,
// every change of every stored value, newest first, from the audit copies the
// database keeps; printed as shown on the default printer.
#include "frame/widgets/Screen.h"
#include "microreports/ChangeHistory.h"
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace qv {

class frmAuditMicro : public Screen {
    Q_OBJECT
public:
    explicit frmAuditMicro(QWidget* parent = nullptr);

    // Set before SampleID by the semen screen: every option reads the sample
    // at its semen number.
    bool SemenSample = false;
    // The number as typed (without offset); fills the options.
    void setSampleID(const QString& typed);
    // The table to show (one of the options' tables; another name is ignored).
    void setTableName(const QString& table);

    void FillOptions();
    void LoadAudit();
    void optDept_Click(int index);
    void cmdPrint_Click();

    HistoryOptionState optionState(int index) const { return m_states.value(index, HistoryOptionState::Disabled); }
    const QList<ReportRun>& runs() const { return m_runs; }

    QLabel* lblSampleID;
    QLineEdit* txtSampleID;
    QPushButton* cmdStart;
    QGroupBox* fraDept;
    std::array<QRadioButton*, AuditOptionCount> optDept{};
    QTextEdit* rtb;
    QLabel* lblPrinter;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

private:
    void showRuns();

    QList<HistoryOptionState> m_states;
    int m_option = -1;
    // The sample whose options are shown, as its number stood at Start: an
    // option shows its history, never that of a number typed since.
    QString m_shown;
    QList<ReportRun> m_runs;
};

} // namespace qv
