#pragma once
// Electrophoresis: frmOrderPhoresis stores the order row for the instrument
// (orders/PhoresisOrder.h) and frmPhoresisComments shows the sample's
// electrophoresis and immunofixation comments. The entry screen hands the
// order screen its sample and patient (setSample, setPatient), or sets the
// comments screen's SampleID, then calls Form_Load() and shows it.
#include "frame/widgets/EditRecord.h"
#include "orders/PhoresisOrder.h"
#include "frame/widgets/Screen.h"
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qv {

class frmOrderPhoresis : public Screen {
    Q_OBJECT
public:
    explicit frmOrderPhoresis(QWidget* parent = nullptr);
    // The sample the order is for, as the opener's box holds it; lblSampleID
    // shows it and is never read back.
    void setSample(const QString& number);
    qint64 sample() const { return m_sample; }
    // The patient and sample date the order is for, as the opener holds
    // them; the labels show them and are never read back.
    void setPatient(const orders::PhoresisPatient& patient);
    const orders::PhoresisPatient& patient() const { return m_patient; }
    void Form_Load();

    QLabel* lblName;
    QLabel* lblChart;
    QLabel* lblAandE;
    QLabel* lblDoB;
    QLabel* lblAge;
    QLabel* lblSex;
    QLabel* lblClinician;
    QLabel* lblSampleDate;
    QLabel* lblSampleID;
    QListWidget* lstOrder;
    QLineEdit* txtPhoresisNumber;
    QSpinBox* udPhoresisNumber;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void PopulateTestCodes();
    void cmdSave_Click();

private:
    // Save and Yes to the guard's question: false when nothing was stored.
    bool saveOrder();
    qint64 m_sample = 0;
    orders::PhoresisPatient m_patient;
    // The program picked and the number typed, against the screen as loaded.
    EditRecord* m_order = nullptr;
};

class frmPhoresisComments : public Screen {
    Q_OBJECT
public:
    explicit frmPhoresisComments(QWidget* parent = nullptr);
    QString SampleID;
    void Form_Load();

    QPlainTextEdit* txtImmunologyA; // "IT"
    QPlainTextEdit* txtImmunologyB; // "FIX"
    QPlainTextEdit* txtImmunologyC; // "ECOM"
    QPlainTextEdit* txtImmunologyD; // "ELEC"
    QPushButton* cmdExit;
};

} // namespace qv
