#pragma once
// The identification tab and the culture-and-sensitivities tab of the
// microbiology sample screen: isolates 1 to 4, their identification tests,
// and the antibiotic grid under each isolate.
#include "micro/CultureStore.h"
#include "micro/Isolates.h"
#include "micro/Sensitivities.h"
#include "micro/screens/MicroSection.h"
#include "micro/screens/TextsAtLoad.h"
#include <QSet>
#include <functional>
#include <optional>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QGroupBox;

namespace qv {

class FlexGrid;

// Paints an isolate's antibiotic rows in its grid (header, report pictures,
// cyan forced and bold secondary names, hidden panel columns).
void PaintAbGrid(FlexGrid* g, const micro::AbRows& rows);
// The question and password before an isolate and its sensitivities are
// removed; true when the user confirmed.
bool ConfirmIsolateRemoval();

class IdentificationSection : public MicroSection {
public:
    explicit IdentificationSection(frmEditMicrobiologyNew& screen);
    QWidget* page() override;
    void clear() override;
    bool load() override;
    void save() override;
    void setEntryEnabled(bool enabled) override;
    void fillNames() override;

    // Isolates 1..4 (index 0 unused).
    std::array<QGroupBox*, 5> FrameExtras{};
    std::array<QComboBox*, 5> cmbGram{}, cmbWetPrep{};
    std::array<QLineEdit*, 5> txtZN{}, txtIndole{}, txtCoagulase{}, txtCatalase{}, txtOxidase{}, txtReincubation{},
        txtNotes{};

    micro::IdentEntry shown(int n) const;
    void ClickMe(QLineEdit* box);
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;

    // Lists > Identification: 0 the Gram stains, 1 the wet preparations.
    QToolButton* mnuListsIdentification = nullptr;
    void mnuListsIdentificationSub_Click(int index);

private:
    void build();
    QString state() const;
    QWidget* m_page = nullptr;
    // The tests as the load showed them; none while nothing is loaded.
    std::optional<QString> m_atLoad;
    // The Gram and wet-prep lists as loaded: leaving one expands a code typed.
    TextsAtLoad m_listsAtLoad;
    void takeListsAsLoaded();
    // The isolates whose tests the last save wrote.
    std::optional<QString> m_saving;
    // Each isolate's row as read (none: no row), and as the last save left it
    // until its transaction is kept.
    std::array<std::optional<micro::LoadedValues>, 5> m_loaded{};
    QMap<int, std::optional<micro::LoadedValues>> m_written;
    // A save was refused because a row changed elsewhere: the next save
    // writes over the rows as stored now.
    bool m_stale = false;
};

class CultureSection : public MicroSection {
public:
    explicit CultureSection(frmEditMicrobiologyNew& screen);
    QWidget* page() override;
    void clear() override;
    bool load() override;
    void save() override;
    void saveForValidation(bool validating) override;
    bool prepareSave() override;
    bool beforeWrite() override;
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;
    void setEntryEnabled(bool enabled) override;
    void fillNames() override;

    // ---- procedures of the tab (isolates 1..4)
    void FillOrganisms();
    void FillOrgNames(int n);
    void LoadListQualifier();
    bool LoadIsolates();
    // The isolates and grids as shown, for the culture save.
    micro::CultureGrid shownCulture() const;
    void SaveCulture(micro::CultureValidation choice);
    int LoadSensitivities();
    void FillAbGrid(int n);
    void FillABSelect(int n);
    void FillABSelect(int n, const QStringList& antibiotics);
    bool ApplyExclusionABRule();
    bool QueryGent();
    micro::PatientCategories patient() const;

    // ---- handlers
    void cmbOrgGroup_Click(int n);
    void cmbOrgGroup_LostFocus(int n);
    void cmbOrgName_LostFocus(int n);
    void cmdDelete_Click(int n);
    void grdAB_Click(int n, int row, int col);
    void cmbABSelect_Click(int n);
    void cmdUseSecondary_Click(int n);
    void cmdRemoveSecondary_Click(int n);
    void lblSetAllS_Click(int n);
    void lblSetAllR_Click(int n);
    void cmdReportAll_Click(int n);
    void cmdReportNone_Click(int n);

    // The rows of grid n as shown (the grid paints them).
    const micro::AbRows& abRows(int n) const { return m_rows[size_t(n)]; }
    void showGrid(int n);

    // ---- controls (index 0 unused; chkNonReportable counts from 0)
    QWidget* fraCS = nullptr;
    QLabel* lblCf = nullptr;
    // The "C && S" menu: 0 specimen sites, 1 organism groups, 2 organisms,
    // 3 antibiotics, 4 antibiotic panels, 5 the tab set-up of the sites.
    QPushButton* mnuCandS = nullptr;
    void mnuCandSSub_Click(int index);
    std::array<QComboBox*, 5> cmbOrgGroup{}, cmbOrgName{}, cmbQualifier{}, cmbABSelect{};
    std::array<QCheckBox*, 4> chkNonReportable{};
    std::array<QPushButton*, 5> cmdDelete{}, cmdUseSecondary{}, cmdRemoveSecondary{}, cmdReportAll{},
        cmdReportNone{}, lblSetAllS{}, lblSetAllR{};
    std::array<FlexGrid*, 5> grdAB{};

private:
    void build();
    QString site() const;
    bool askToRemoveIsolate();
    // Changes stored results at once (an isolate, a forced or secondary
    // antibiotic removed, a report mark set by hand), in one transaction and
    // only while the section is as read: never in a culture validated or
    // locked at another workstation since. A refusal or a failure is told;
    // false when nothing was changed.
    bool changeResults(const QString& procedure, const QString& caption, const std::function<void()>& change);
    // Records the report marks set by hand of isolate n's antibiotics
    // `names`, all or none; false (told) when they were not stored.
    bool recordForced(int n, const QStringList& names, bool report, const QString& caption);
    void edited();
    void blockReport(int n, micro::BlockReport block);
    QWidget* m_page = nullptr;
    std::array<micro::AbRows, 5> m_rows;
    // Isolates whose emptied group the user chose to keep at this save.
    QSet<int> m_keep;
    // The group each grid was laid out for, and the isolates whose old
    // group's results not shown in the new grid the user agreed to give up.
    std::array<QString, 5> m_gridGroup;
    QSet<int> m_dropUnshown;
    bool agreeToDropUnshown(int n);
    bool m_prepared = false;
    // The report limit was applied (and told) before the save's transaction.
    bool m_limitApplied = false;
    // The isolates and grids as the load showed them; none while nothing is loaded.
    std::optional<QString> m_atLoad;
    // The organism groups and names as loaded: leaving one looks up what was typed.
    TextsAtLoad m_namesAtLoad;
    void takeNamesAsLoaded();
    // Each isolate's row and sensitivity rows as read, and as the last save
    // left them until its transaction is kept.
    std::array<std::optional<micro::LoadedValues>, 5> m_loaded{};
    std::array<QHash<QString, micro::LoadedValues>, 5> m_loadedRows{};
    // Each isolate's sensitivities validated when the grids were read
    // (antibiotic codes): one validated since closes the isolate's removal.
    std::array<QSet<QString>, 5> m_validatedRows{};
    std::optional<micro::CultureGrid> m_written;
    // A save was refused because a row changed elsewhere: the next save
    // writes over the rows as stored now.
    bool m_stale = false;
    void readStoredAgain();
    void saveGrid(micro::CultureValidation choice);
};

// A click on a sensitivity row's report cell (the culture tab and the blood
// culture screen): the mark turned over is recorded first, an excluded
// antibiotic asked about before it is reported, and shown only once stored
// (`record` tells its failure). Returns false when nothing changed.
bool TurnReportMark(micro::AbRow& r, const std::function<bool(bool report)>& record);

} // namespace qv
