#pragma once
// The hospital doctors who request tests, per hospital, each with a default
// ward taken from the hospital's wards or typed.
#include "definitions/screens/SourceListScreen.h"

class QComboBox;
class QLineEdit;

namespace qv {

class frmClinicians : public SourceListScreen {
    Q_OBJECT
public:
    explicit frmClinicians(QWidget* parent = nullptr);

    QComboBox* cmbHospital;
    QGroupBox* fraAdd;
    QLineEdit* txtCode;
    QLineEdit* txtTitle;
    QLineEdit* txtForeName;
    QLineEdit* txtSurName;
    QComboBox* cmbWard;
    QPushButton* cmdAdd;
    QPushButton* cmdXL;

    void FillWards();
    void cmdAdd_Click();
    void cmdXL_Click();

protected:
    QString hospitalText() const override;
    QList<SourceRow> loadRows(const QString& hospitalCode, QList<StoredSource>* stored) override;
    const SourceTable& table() const override { return ClinicianTable(); }
    void editRow(const SourceRow& row) override;
    void printList() override;
    void Form_Activate() override;

private:
    void enableAdd();
    void hospitalChosen();

    bool m_loaded = false;
};

} // namespace qv
