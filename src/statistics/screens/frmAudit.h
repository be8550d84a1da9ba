#pragma once
// The result audit trail of one sample and one results table: the tests
// changed or deleted (green no changes, blue changes made, red deletion), the
// change history of a chosen test, and for a deleted test the links that put
// an archived copy back. Opened by the entry screen's "Audit Trail" button and
// by the archive view's department buttons.
#include "frame/widgets/Screen.h"
#include "statistics/AuditTrail.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace qv {

class frmAudit : public Screen {
    Q_OBJECT
public:
    explicit frmAudit(QWidget* parent = nullptr);

    // The results table ("BioResults"...); another name lists nothing.
    void setTableName(const QString& table) { m_table = table; }
    // The sample box's text.
    void setSampleID(const QString& sample);

    void SelectDisplay();
    void LoadAudit();
    void txtSampleID_LostFocus();
    // A mouse button released over the history pane at a point of its viewport.
    void rtb_MouseUp(const QPoint& at);

    // What the pane shows, as written.
    const statistics::AuditWriter& pane() const { return m_pane; }
    // The state of each listed test, in list order.
    QList<statistics::AuditState> states() const;

    QLabel* lblSampleID;
    QLineEdit* txtSampleID;
    QListWidget* ListView;
    // Each test row's code, at the same position.
    QListWidget* ListViewCodes;
    QTextEdit* rtb;
    QFrame* Picture1;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showPane();

    QString m_table;
    QList<statistics::AuditTest> m_tests;
    // The sample whose tests are listed: a test shows its audit, never that
    // of a number typed since.
    qint64 m_sample = 0;
    statistics::AuditWriter m_pane;
    bool m_shown = false;
};

} // namespace qv
