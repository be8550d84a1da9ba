#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <optional>
// The name-and-value tabs of the microbiology sample screen: fluids and CSF
// (tab 9, with the in-house chemistry order), RSV (tab 8) and reducing
// substances (tab 7).
#include "frame/widgets/modListColours.h"
#include "micro/FluidResults.h"
#include "micro/screens/MicroSection.h"
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FluidsSection : public MicroSection {
public:
    explicit FluidsSection(frmEditMicrobiologyNew& screen);

    QWidget* page() override;
    void clear() override;  // ClearFluid
    bool load() override;   // LoadFluids
    void save() override;   // SaveFluids
    void checkAsShown() const override;
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;
    void setEntryEnabled(bool enabled) override;
    void fillNames() override;

    void cmdOrderInHouse_Click();
    void lblPneuAT_Click(QLabel* label);
    void lblBATResult_Click();
    void chkFungal_Click(int index);
    // Lists > Fluids: 0 appearance ... 6 crystals, 7 the fluid sites.
    void mnuListsFluidsSub_Click(int index);
    void FillFluidLists();

    QGroupBox* fraCSF = nullptr;
    std::array<QLineEdit*, 8> txtBioResult{};
    std::array<QCheckBox*, 8> chkBio{};
    QLineEdit* txtInHouseSID = nullptr;
    QPushButton* cmdOrderInHouse = nullptr;
    std::array<QLineEdit*, 12> txtHaem{};
    std::array<QComboBox*, 2> cmbFluidAppearance{};
    std::array<QComboBox*, 2> cmbFluidGram{};
    QComboBox* cmbZN = nullptr;
    QComboBox* cmbFluidLeishmans = nullptr;
    QComboBox* cmbFluidWetPrep = nullptr;
    QComboBox* cmbFluidCrystals = nullptr;
    QLabel* lblPneuAT = nullptr;
    QLabel* lblLegionellaAT = nullptr;
    std::array<QCheckBox*, 2> chkFungal{};
    QLabel* lblBATResult = nullptr;
    QLineEdit* txtBATComments = nullptr;

private:
    // The antigen and BAT answers as loaded or clicked to, by label (the
    // labels paint them and are never read back).
    QHash<const QLabel*, QString> m_answers;
    void showAnswer(QLabel* l, const QString& text);
    // The stored chemistry value each result box shows in its short form
    // ("0.12345" as "0.123"): an untouched box is saved as stored.
    std::array<QString, 8> m_chemistryShownFrom{};
    // The results as loaded (by test name) and as the boxes showed them then.
    QHash<QString, QString> m_stored;
    QList<QPair<QString, QString>> m_atLoad;
    std::optional<QList<micro::GenericResultEdit>> m_saving;
    QList<QPair<QString, QString>> shownResults() const;
    void edited();
    QWidget* m_page = nullptr;
};

class RSVSection : public MicroSection {
public:
    explicit RSVSection(frmEditMicrobiologyNew& screen);
    QWidget* page() override;
    void clear() override;
    bool load() override; // LoadRSV
    void save() override; // SaveRSV
    void checkAsShown() const override;
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;
    void saveWithOthers() override;
    void setEntryEnabled(bool enabled) override;
    void fillNames() override;
    void listEdited(const QString& listType) override;
    void lblRSV_Click();

    QGroupBox* fraRSV = nullptr;
    QLabel* lblRSV = nullptr;
    ColourList ListRSV;

private:
    // What the box would store now.
    QString shownResult() const;
    QWidget* m_page = nullptr;
    // The result as loaded (none: not stored) and the box's state then.
    std::optional<QString> m_loaded;
    QString m_atLoad;
    std::optional<QString> m_saving; // written by the last save, until its transaction is kept
};

class RedSubSection : public MicroSection {
public:
    explicit RedSubSection(frmEditMicrobiologyNew& screen);
    QWidget* page() override;
    void clear() override;
    bool load() override; // LoadRedSub
    void save() override; // SaveRedSub
    void checkAsShown() const override;
    void setEntryEnabled(bool enabled) override;
    void fillNames() override;
    void chkRS_Click(int index);

    QGroupBox* fraRedSub = nullptr;
    std::array<QCheckBox*, 6> chkRS{};
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;

private:
    // The ticked result, "" when none.
    QString shownResult() const;
    QWidget* m_page = nullptr;
    // The result as loaded (none: not stored), the ticks then, and what the
    // last save wrote until its transaction is kept.
    std::optional<QString> m_loaded;
    QString m_atLoad;
    std::optional<QString> m_saving;
};

} // namespace qv
