#pragma once
// The screens that follow referred tests (orders/ReferralOrders.h):
// frmAddToTests orders them for a sample, frmExternalBatch puts a result on a
// block of tests still without one, frmExtOut lists those whose result has
// not come back, frmViewQuillon shows what the referral link returned.
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "orders/ReferralOrders.h"
#include <QHash>
#include <QString>
#include <array>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class FlexGrid;

class frmAddToTests : public Screen {
    Q_OBJECT
public:
    explicit frmAddToTests(QWidget* parent = nullptr);

    // Set by the caller, then Form_Load(). SampleID is the stored number.
    QString SampleID, SampleDate, SampleTime, ClinDetails, Ward, Clinician, GP, sex;
    QString Department = QStringLiteral("General");
    void Form_Load();

    QLabel* lblSampleID;
    QComboBox* cmbDepartment;
    QTreeWidget* tv;
    QListWidget* lpanels;
    FlexGrid* g;
    QLabel* lblComment;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void PopulateDepartments();
    void FillTV();
    void FillPanels();
    void FillOrders();
    void cmbDepartment_Click();
    void tv_NodeClick(QTreeWidgetItem* node);
    void lpanels_Click();
    void g_MouseUp();
    void PlaceOrder();

    // Tests on the grid that are not ordered yet: what leaving would drop.
    bool picksUnsaved() const;

protected:
    void Form_Activate() override;
    void Form_Unload() override { m_activated = false; }

private:
    qint64 sampleNumber() const;
    bool onGrid(const QString& name) const;
    void addTest(const orders::ReferralDefinition& d);
    void dropEmptyFirstRow();
    QStringList gridNames() const;
    bool m_activated = false;
    // The tests of the sample ordered, as listed at the last fill or save.
    QStringList m_ordered;
};

class frmExternalBatch : public Screen {
    Q_OBJECT
public:
    explicit frmExternalBatch(QWidget* parent = nullptr);
    void Form_Load() { FillG(); }

    FlexGrid* g;
    QLineEdit* txtResult;
    QPushButton* cmdRefresh;
    QPushButton* cmdInsert;
    QPushButton* cmdSave;
    QPushButton* cmdXL;
    QPushButton* cmdCancel;

    void FillG();
    void cmdInsert_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

private:
    // Save and Yes to the guard's question: false when nothing was stored.
    bool saveResults();
    bool m_descendingNext = true;
    // The results put in, by sample and analyte, against the list as read.
    EditRecord* m_batch = nullptr;
    // The results this screen has stored, by sample and test ("id\ttest"):
    // the batch stays listed after a save, and a second save writes only
    // what was put in since, over the screen's own result.
    QHash<QString, QString> m_stored;
};

class frmExtOut : public Screen {
    Q_OBJECT
public:
    explicit frmExtOut(QWidget* parent = nullptr);
    void Form_Load();

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    std::array<QRadioButton*, 7> obetween{};
    QPushButton* cmdStart;
    QPushButton* cmdExcel;
    QPushButton* cmdExit;
    FlexGrid* grdExt;

    void LoadExt();
    void obetween_Click(int index);
};

class frmViewQuillon : public Screen {
    Q_OBJECT
public:
    explicit frmViewQuillon(QWidget* parent = nullptr);
    // The sample number; kept as the text of its value ("00123" -> "123").
    void setSampleID(const QString& id);
    QString SampleID() const { return m_sampleId; }

    QLabel* lblSampleID;
    QLabel* lblPatName;
    QLabel* lblDoB;
    QLabel* lblSex;
    QLabel* lblMessageTime;
    QTextEdit* rtbResult;
    QPushButton* cmdCancel;

    void ShowReport();

protected:
    void Form_Activate() override;

private:
    QString m_sampleId;
    bool m_shown = false;
};

} // namespace qv
