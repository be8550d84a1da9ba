#pragma once
// The wards of each hospital, with the fax number and printer address their
// reports go to and the two rules of the urinalysis analyser.
#include "definitions/screens/SourceListScreen.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace qv {

class frmWardList : public SourceListScreen {
    Q_OBJECT
public:
    explicit frmWardList(QWidget* parent = nullptr);

    QListWidget* lHospital;
    QGroupBox* fraAdd;
    QLineEdit* txtCode;
    QLineEdit* txtWard;
    QLineEdit* txtFax;
    QLineEdit* txtPrinter;
    QCheckBox* chkWardRule;
    QCheckBox* chkPregnancyRule;
    QPushButton* cmdAdd;

    void cmdAdd_Click();

protected:
    QString hospitalText() const override;
    QList<SourceRow> loadRows(const QString& hospitalCode, QList<StoredSource>* stored) override;
    const SourceTable& table() const override { return WardTable(); }
    void editRow(const SourceRow& row) override;
    void printList() override;
    void Form_Activate() override;

private:
    bool m_loaded = false;
};

} // namespace qv
