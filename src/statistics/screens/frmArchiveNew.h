#pragma once
// The demographics audit view: a sample's current row field by field, then
// every change the audit copy recorded, with who archived it and when;
// printed as shown on the default printer. Opened by the entry screen's
// "Audit Trail" button on the demographics tab.
#include "frame/widgets/Screen.h"
#include "statistics/ArchiveViews.h"
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace qv {

class frmArchiveNew : public Screen {
    Q_OBJECT
public:
    explicit frmArchiveNew(QWidget* parent = nullptr);

    // The viewed table ("Demographics").
    void setTableName(const QString& table) { m_table = table; }
    void setSampleID(const QString& sample);

    void FillCurrent();
    void cmdPrint_Click();

    const statistics::AuditWriter& pane() const { return m_pane; }

    QLabel* lblTitle;
    QLineEdit* txtSampleId;
    // 0 "All", 1 "Only Changes".
    std::array<QRadioButton*, 2> optShow{};
    QTextEdit* rtb;
    QPushButton* cmdStart;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override { FillCurrent(); }

private:
    QString m_table;
    statistics::AuditWriter m_pane;
};

} // namespace qv
