#pragma once
// The urine tab of the microbiology sample screen: microscopy, the pregnancy
// test, the urine specimen comment and the urinalysis analyser's results.
#include "frame/core/Doors.h"
#include "frame/widgets/modListColours.h"
#include "micro/MicroResultRows.h"
#include "micro/screens/MicroSection.h"
#include <optional>
#include <QStringList>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class UrineSection : public MicroSection {
public:
    UrineSection(frmEditMicrobiologyNew& screen);

    // The repeat viewer of the analyser's earlier result sets (stored number);
    // unset: the button does nothing.
    static inline Door<void(qint64 stored)> viewRepeats{"UrineSection::viewRepeats"};

    QWidget* page() override;
    void clear() override;
    bool load() override; // LoadUrine
    void save() override; // SaveUrine
    void checkAsShown() const override;
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;
    void setEntryEnabled(bool enabled) override;
    void fillNames() override;

    void LoadIQ200();
    void ClearIQ200();
    bool IQ200ResultsPresent = false;

    // Handlers.
    void txtPregnancy_Click();
    void txtWCC_Click();
    void txtRCC_Click();
    void cmdNADMicro_Click();
    void cmdDeleteMicroscopy_Click();
    void cmdDeleteIQ200_Click();
    void cmdIQ200Repeats_Click();
    void cmbUrineComment_LostFocus();
    // Lists > Urine: 0 bacteria, 1 WCC, 2 RCC, 3 crystals, 4 casts,
    // 5 miscellaneous, 7 pregnancy; the screen's copy reloads afterwards.
    void mnuListsUrineSub_Click(int index);
    // A box left: the code typed into it becomes its list text.
    void expandCode(QWidget* box);

    QGroupBox* fraMicroscopy = nullptr;
    QGroupBox* fraPregnancy = nullptr;
    QGroupBox* fraIQ200 = nullptr;
    QLineEdit* txtBacteria = nullptr;
    QLineEdit* txtWCC = nullptr;
    QLineEdit* txtRCC = nullptr;
    QComboBox* cmbCrystals = nullptr;
    QComboBox* cmbCasts = nullptr;
    std::array<QComboBox*, 3> cmbMisc{};
    QPushButton* cmdNADMicro = nullptr;
    QPushButton* cmdDeleteMicroscopy = nullptr;
    QLineEdit* txtPregnancy = nullptr;
    QLineEdit* txtHCGLevel = nullptr;
    QComboBox* cmbUrineComment = nullptr;
    FlexGrid* grdIQ200 = nullptr;
    QPushButton* cmdDeleteIQ200 = nullptr;
    QPushButton* cmdIQ200Repeats = nullptr;

    ColourList ListWW, ListRR;
    QStringList ListPregnancy, ListBacteria;

private:
    micro::ColumnValues shownValues() const;
    // The box of the column differs from its state at load.
    bool boxTyped(const QString& column) const;
    // The urine row as loaded, and what the last save wrote until it is kept.
    micro::LoadedSampleRow m_row;
    std::optional<micro::ColumnValues> m_saving;
    // The analyser's results as the grid shows them, for the delete.
    QList<micro::AnalyserResult> m_iq200Shown;
    bool m_loadedOnce = false; // the boxes show the sample's row (a cleared section has nothing to save)
    void fillLists();
    void loadListPregnancy();
    void loadListBacteria();
    void showCells();
    QWidget* m_page = nullptr;
};

} // namespace qv
