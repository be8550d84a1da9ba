#pragma once
// The all-department result viewer: one patient's general-laboratory results
// one sample at a time, with the walk through the patient's other samples and
// per department a reprint, a fax, the cumulative history and an export.
#include "frame/widgets/Printers.h"
#include "frame/widgets/Screen.h"
#include "history/ResultViewer.h"
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qv {

class FlexGrid;

class frmViewResults : public Screen, public PrinterForcing {
    Q_OBJECT
public:
    explicit frmViewResults(QWidget* parent = nullptr);

    // The printer chosen with a right click on a Print button.
    QString PrintToPrinterValue;
    QString PrintToPrinter() const override { return PrintToPrinterValue; }
    void setPrintToPrinter(const QString& p) override { PrintToPrinterValue = p; }

    // ---- handlers ----
    void LoadInitialDemographics();
    void FillDemographics();
    void CheckCumulative();
    void LoadAllResults();
    void LoadBiochemistry();
    void LoadImmunology();
    void LoadEndocrinology();
    void LoadBloodGas();
    void LoadCoag();
    void LoadHaem();
    void ClearHaem();
    void LoadComments();
    void LockHaem(bool locked);
    void imgEarliest_Click();
    void imgPrevious_Click();
    void imgNext_Click();
    void imgLatest_Click();
    void cmdPrint_Click(int index);
    void cmdPrint_RightClick(int index);
    void cmdFax_Click(int index);
    void cmdCum_Click(int index);
    void cmdExcel_Click(int index);
    void imgHaemGraphs_Click();

    // The sample to show, as the opener holds its number (empty: none);
    // lblSampleID shows it, and the screen never reads it back.
    void setSample(const QString& number);
    // The patient as the opener knows it: chart (may be blank), name, date of
    // birth (blank: none) and the name of the site the sample belongs to
    // (blank: the working site). The labels show it until a sample of the
    // patient is found; the screen never reads them back.
    void setPatient(const QString& chart, const QString& name, const QString& dob = {},
                    const QString& hospital = {});
    int site() const { return m_site; }
    int position() const { return m_pos; }
    int total() const { return int(m_samples.size()); }
    // The shown sample's row of the sample list, when the list holds it.
    const history::ViewerSample* shownSample() const;

    // ---- controls ----
    QLabel *lblSampleID, *lblChart, *lblChartTitle, *lblName, *lblDoB, *lblHosp, *lblAge, *lblSex, *lblAddress,
        *lblWard, *lblGP, *lblRunDate, *lblTimeTaken, *lblSampleDate, *lblDemogComment, *lblFasting, *lblRecordInfo;
    QPushButton *imgEarliest, *imgPrevious, *imgNext, *imgLatest;

    QGroupBox* fraHaem;
    QLineEdit *tWBC, *tRBC, *tHgb, *tHct, *tMCV, *tMCH, *tMCHC, *tRDWCV, *tRDWSD, *tPlt, *tMPV, *tPdw, *tPLCR, *tLI,
        *tMpXi, *tHDW, *tNrbc, *tHypo, *tSickledex, *tMalaria, *tNeutA, *tNeutP, *tLymA, *tLymP, *tMonoA, *tMonoP,
        *tEosA, *tEosP, *tBasA, *tBasP, *tLucA, *tLucP;
    QLabel *lesr, *lretics, *lRetP, *lmonospot, *lASOT, *lRa, *lMan, *lblHaemValid;
    FlexGrid* gDiff;
    QPushButton* imgHaemGraphs;

    FlexGrid *gBio, *gCoag, *gImm, *gEnd, *gBga;
    QLabel *lblBioComment, *lblHaemComment, *lblCoagComment, *lblImmComment, *lblEndComment, *lblBgaComment;

    std::array<QPushButton*, 6> cmdPrint{};
    std::array<QPushButton*, 6> cmdFax{};
    std::array<QPushButton*, 6> cmdCum{};
    std::array<QPushButton*, 6> cmdExcel{}; // none for haematology (index 1)
    QProgressBar* PBar;
    QPushButton* cmdCancel;
    QLabel* lblExcelInfo;

    // The box of a name (tWBC ...), for the panel fill.
    QLineEdit* haemBox(const QString& name) const;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    void walkTo(int position);
    void setWalkImages();
    void showList(FlexGrid* g, int index, const history::DeptList& list, bool colourRow);
    qint64 sampleNumber() const;
    history::ViewerPatient patient() const;
    QDate shownSampleDate() const;

    QString m_sample; // the number shown, trimmed
    // The patient and site name the opener handed over.
    history::ViewerPatient m_patient;
    QString m_hospital;
    // The demographics the labels show: the shown sample's row of the list, or
    // the opener's patient while no sample of the list is shown.
    history::ViewerSample m_shown;
    int m_site = 0;
    // The immunology comment column's width while some row has a comment.
    int m_immCommentWidth = 0;
    QList<history::ViewerSample> m_samples;
    int m_pos = 0;
    bool m_activated = false;
};

} // namespace qv
