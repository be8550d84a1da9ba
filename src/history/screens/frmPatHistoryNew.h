#pragma once
// The patient search: staff find a patient among the laboratory's earlier
// samples or in the hospital's patient feed, open a department's view of an
// earlier sample, correct a patient's chart number, or copy the patient into
// the entry screen that opened the search (any PatientLookupScreen).
#include "frame/widgets/PatientLookup.h"
#include "frame/widgets/Screen.h"
#include "history/PatientSearch.h"
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv {

class FlexGrid;

class frmPatHistoryNew : public Screen {
    Q_OBJECT
public:
    explicit frmPatHistoryNew(QWidget* parent = nullptr);

    // Opened by an entry screen: only then may "Copy to Edit" be enabled.
    bool FromEdit = false;
    // The entry screen "Copy to Edit" writes into.
    PatientLookupScreen* EditScreen = nullptr;
    // The entry screen's demographics are validated: nothing may be copied.
    bool mDemoVal = false;
    // The last search found nothing on any site searched.
    bool NoPreviousDetails = false;

    // The search of an entry screen's "Search" buttons: earlier samples by
    // name (searchFor 0) or date of birth (2), run before the screen shows.
    // When something was found the screen is shown, and the user may copy a
    // patient into the caller; returns whether something was found.
    static bool SearchFromEntry(PatientLookupScreen& caller, int searchFor, const QString& text, bool demoValidated);

    // ---- handlers ----
    void FillG();
    void LoadHeading(int index);
    void oHD_Click(int index);
    void oFor_Click(int index);
    void chkSoundex_Click();
    void txtName_KeyUp();
    void udRecords_MouseUp();
    void g_Click();
    void bcopy_Click();

    // The earlier sample or feed patient of a grid row (null for none).
    const history::HistoricRow* historicRow(int gridRow) const;
    const history::DownloadRow* downloadRow(int gridRow) const;
    bool historic() const;
    history::SearchCriteria criteria() const;
    int dobWindowYears() const { return m_dobWindow; }

    // ---- controls ----
    QGroupBox* fraFor;
    std::array<QRadioButton*, 4> oFor;
    QCheckBox* chkSoundex;
    QGroupBox* fraSearch;
    QRadioButton* optExact;
    QRadioButton* optLeading;
    QRadioButton* optTrailing;
    QGroupBox* fraRecords;
    QLineEdit* txtRecords;
    QSpinBox* udRecords;
    QGroupBox* fraSource;
    std::array<QRadioButton*, 2> oHD; // 0 Download, 1 Historic
    QCheckBox* chkType;
    QCheckBox* chkOtherHosps;
    QLineEdit* txtName;
    QLineEdit* txtDoB;
    FlexGrid* g;
    QPushButton* bsearch;
    QPushButton* bcopy;
    QPushButton* bCancel;
    QLabel* lNoPrevious;

protected:
    void Form_Activate() override;
    void Form_Unload() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void LocalFillG();
    void emptyGrid();
    void selectRow(int row, int firstCol);
    void changeChart(int site, const QString& storedChart, const QString& name, const QString& dob);
    void openDepartment(const history::HistoricRow& row, int col);
    void placeDoB();

    QList<history::HistoricRow> m_historic;
    QList<history::DownloadRow> m_download;
    bool m_activated = false;
    int m_dobWindow = 0;
};

} // namespace qv
