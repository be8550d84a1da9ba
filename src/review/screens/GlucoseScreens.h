#pragma once
// The two glucose tolerance screens: the patients of a run date (frmGlucose)
// and the patient-days of a name (frmGluByName). Each shows the chosen set and
// queues its combined report as a glucose tolerance test or a glucose series.
#include "frame/widgets/Screen.h"
#include "review/GlucoseSeries.h"

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qv {

class FlexGrid;

// What the twins share: the patient labels, the results grid, the progress bar
// and the two print buttons.
class GlucoseScreen : public Screen {
    Q_OBJECT
public:
    void bPrintGTT_Click();
    void bPrintSeries_Click();

    QLabel* lchart;
    QLabel* ldob;
    QLabel* lage;
    QLabel* lsex;
    QLabel* laddr0;
    QLabel* laddr1;
    QLabel* lclinician;
    QLabel* lward;
    QLabel* lgp;
    FlexGrid* g;
    QProgressBar* pb;
    QPushButton* bPrintGTT;
    QPushButton* bPrintSeries;
    QPushButton* bcancel;

protected:
    GlucoseScreen(const QString& module, const QString& seriesCaption, QWidget* parent);
    // The screen's layout: its own list part on the left, the patient details
    // (with the name or not) and the results grid with these headings on the
    // right, the progress bar and the buttons below.
    void layOut(QVBoxLayout* left, bool withName, const QStringList& headings, const QList<int>& widths);
    virtual void clearDetails();
    void showDetails(const review::GlucoseDetails& d);
    void emptyResults();

    QLabel* m_name = nullptr;
    QString m_module;

private:
    QWidget* detailsBox(bool withName);
    void queue(const QString& letter, const QString& procedure);
};

class frmGlucose : public GlucoseScreen {
    Q_OBJECT
public:
    explicit frmGlucose(QWidget* parent = nullptr);

    void FillNames();
    void gNames_Click();
    void dtRun_CloseUp();

    QDateEdit* dtRun;
    FlexGrid* gNames;
    QLabel* lblName;

protected:
    void Form_Activate() override;

private:
    QList<review::GlucosePatient> m_patients; // the listed rows, from grid row 1
    QDate m_listedDay;
};

class frmGluByName : public GlucoseScreen {
    Q_OBJECT
public:
    explicit frmGluByName(QWidget* parent = nullptr);

    void FillgName();
    void gName_Click();
    void tName_Change();
    void iFind_Click();

    QLineEdit* tName;
    QToolButton* iFind;
    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    FlexGrid* gName;

private:
    QList<review::GlucoseNameDay> m_days; // the listed rows, from grid row 1
};

} // namespace qv
