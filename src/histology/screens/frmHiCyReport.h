#pragma once
// The read-only view of a histology or cytology case's stored report, opened
// from the patient search, with a reprint through the print queue.
#include "frame/widgets/Printers.h"
#include "frame/widgets/Screen.h"
#include "histology/CaseNumbers.h"
#include "histology/ReportView.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qv {

class frmHiCyReport : public Screen, public PrinterForcing {
    Q_OBJECT
public:
    explicit frmHiCyReport(QWidget* parent = nullptr);

    QString SampleID;
    // Dept "C" loads the cytology report, anything else the histology report.
    void Load_Report(const QString& Dept, const QString& sampleID, const QString& year);
    void cmdPrint_Click();
    void cmdPrint_RightClick();
    void udNoCopies_Click(bool up);

    QString PrintToPrinter() const override { return m_printer; }
    void setPrintToPrinter(const QString& p) override { m_printer = p; }

    // Filled by the caller, for show only.
    QLabel* lblSampleID;
    QLabel* lblChart;
    QLabel* lblName;
    QLabel* lblDob;
    QLabel* lblYear;
    // Filled here from the report as loaded; never read back.
    QLabel* lblClinician;
    QLabel* lblGp;
    QLabel* lblAddress;
    QLabel* lblAge;
    QLabel* lblSex;
    QLabel* lblSampleDate;
    QLabel* lblRundate;
    QLabel* lblRecDate;
    QLabel* lblNatureOfSpecimen;
    QLabel* lblValDate;
    QLabel* lblValid;
    QLabel* lblNotValid;
    QPlainTextEdit* txtReport;
    QLineEdit* txtNoCopies;
    QToolButton* udNoCopies_up;
    QToolButton* udNoCopies_down;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString m_printer;
    QString m_copiesRead; // the option HistologyCopies as read: the copies are kept only over it
    CaseDept m_dept = CaseDept::Histology;
    // The case year and the report as loaded: a reprint is queued from these
    // (its clinician and GP as read), never from the labels that show them.
    QString m_year;
    ReportView m_view;
};

} // namespace qv
