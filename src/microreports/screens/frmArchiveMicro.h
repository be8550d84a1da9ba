#pragma once
// The microbiology archive viewer: for one microbiology or semen sample, who
// first entered each table's data and, from the older archive tables, every
// change since; the urine option hands over to the audit viewer.
#include "frame/widgets/Screen.h"
#include "microreports/ArchiveChanges.h"
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace qv {

class frmArchiveMicro : public Screen {
    Q_OBJECT
public:
    explicit frmArchiveMicro(QWidget* parent = nullptr);

    // The number as typed, shown at every activation when above 0.
    double SID = 0;

    void FillOptions();
    void optMS_Click(int index);
    // Releasing a mouse button over an enabled department option.
    void optDept_MouseUp(int index);
    void bPrint_Click();

    ArchiveDepartment department() const { return m_dept; }
    HistoryOptionState optionState(int index) const { return m_states.value(index, HistoryOptionState::Disabled); }
    const QList<ReportRun>& runs() const { return m_runs; }

    QGroupBox* fraMS;
    std::array<QRadioButton*, 2> optMS{};
    QGroupBox* fraDept;
    std::array<QRadioButton*, AuditOptionCount> optDept{};
    QLabel* lblSampleID;
    QLineEdit* txtSampleID;
    QPushButton* cmdStart;
    QPushButton* cmdCancel;
    QPushButton* bPrint;
    QTextEdit* rtb;

protected:
    void Form_Activate() override;
    void Form_Unload() override { SID = 0; }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    qint64 stored() const;

    ArchiveDepartment m_dept = ArchiveDepartment::Micro;
    QList<HistoryOptionState> m_states;
    // The sample whose options are shown, as its number stood at Start: an
    // option shows its history, never that of a number typed since.
    QString m_shown;
    QList<ReportRun> m_runs;
};

} // namespace qv
