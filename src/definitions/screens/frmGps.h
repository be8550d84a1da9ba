#pragma once
// The general practitioners of each hospital, with the report and electronic
// results switches that the printing program and the results service read.
#include "definitions/screens/SourceListScreen.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace qv {

class frmGps : public SourceListScreen {
    Q_OBJECT
public:
    explicit frmGps(QWidget* parent = nullptr);

    QComboBox* cmbHospital;
    QGroupBox* fraAdd;
    QLineEdit* txtCode;
    QLineEdit* txtTitle;
    QLineEdit* txtForeName;
    QLineEdit* txtSurName;
    QLineEdit* txtAddr0;
    QLineEdit* txtAddr1;
    QLineEdit* txtPhone;
    QLineEdit* txtFax;
    QComboBox* cmbPractice;
    QLineEdit* txtMCNumber;
    QLabel* lblCompiled;   // "No" or "Yes": a compiled report
    QLabel* lblHealthlink; // "No" or "Yes"
    QLabel* lblFullName;   // the composed name
    QPushButton* cmdAdd;
    QPushButton* cmdXL;

    QString fullName() const { return m_fullName; }
    void cmdAdd_Click();
    void cmdXL_Click();

protected:
    QString hospitalText() const override;
    QList<SourceRow> loadRows(const QString& hospitalCode, QList<StoredSource>* stored) override;
    const SourceTable& table() const override { return GPTable(); }
    void editRow(const SourceRow& row) override;
    void printList() override;
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void compose();
    void clearBoxes();

    QString m_fullName;
    bool m_loaded = false;
};

} // namespace qv
