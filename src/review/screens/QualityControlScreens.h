#pragma once
// Quality control: `frmBioChart` registers a control material; `frmQCparent`
// ("Quality Control", beside the other screens) holds the discipline, the test,
// the material's chart number and the period, and any number of chart windows
// `frcControl`, each one test of one material, redrawn from the database at
// every activation with the parent's current discipline and period.
#include "frame/widgets/Screen.h"
#include "review/ControlCharts.h"
#include <QList>
#include <QPointer>

class QAction;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QLineSeries;
class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QValueAxis;

namespace qv {

class EditRecord;

class frmBioChart : public Screen {
    Q_OBJECT
public:
    explicit frmBioChart(QWidget* parent = nullptr);

    // The discipline the opener names: " Biochemistry" or " Coagulation" on
    // the caption, "QCB" or "QCC" in `lblType`.
    void setDiscipline(review::QcDept dept);
    void cmdSave_Click();

    QLineEdit* txtName;
    QLineEdit* txtChart;
    QLabel* lblType;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

private:
    // Registers what is typed: true when registered, false when refused
    // (the refusal said).
    bool registerTyped();
    EditRecord* m_typed = nullptr; // the name and chart typed, not yet registered
    review::QcDept m_dept = review::QcDept::Bio; // the discipline named, which lblType shows
};

class frcControl;

class frmQCparent : public Screen {
    Q_OBJECT
public:
    explicit frmQCparent(QWidget* parent = nullptr);

    // The discipline the menu names: its option chosen as by a click.
    void chooseDiscipline(review::QcDept dept);
    void optBio_Click();
    void optCoag_Click();
    void lstpara_Click();
    void mnew_Click();
    void marrange_Click(int index);
    review::QcDept department() const;
    QList<frcControl*> chartWindows() const;

    QRadioButton* optBio;
    QRadioButton* optCoag;
    QComboBox* lstpara;
    QLineEdit* tname;
    QDateEdit* calFromDate;
    QDateEdit* calToDate;
    QAction* mnew;
    QAction* marrange[4];
    QAction* mexit;
    QMdiArea* mdi;

protected:
    // Escape closes the window itself, never a chart window's Exit.
    void reject() override;

private:
    void fillParameters(review::QcDept dept);
    void openChartWindow();
};

class frcControl : public Screen {
    Q_OBJECT
public:
    frcControl(frmQCparent* parent, const QString& chart, const QString& parameter);

    // Draws with the parent's discipline and period; closes the window (after
    // the message) when there are too few points.
    void draw();
    // Selects the list line of the point (counted from 1, oldest first).
    void mscGraph_PointSelected(int pointNumber);
    void cmdRemove_Click();
    void cmdPrint_Click();
    // Closes the window (and its frame within the parent).
    void closeWindow();
    QString parameter() const { return m_parameter; }

    QLabel* lblName;
    QChartView* mscGraph;
    QLineSeries* series;
    QValueAxis* axisX;
    QValueAxis* axisY;
    QValueAxis* axisY2;
    QListWidget* lstResults;
    QLabel* lblStats;
    QPushButton* cmdRemove;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;

private:
    QPointer<frmQCparent> m_parent;
    QString m_chart; // the control material's chart, which lblName shows
    QString m_parameter;
    bool m_drawing = false;
};

} // namespace qv
