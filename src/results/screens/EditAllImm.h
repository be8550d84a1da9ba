#pragma once
// The endocrinology (index 0) and immunology (index 1) tabs of the general
// entry screen. They share one layout and one way of working; their controls
// carry the index in their names (gImm_0, gImm_1...). What differs: the grid
// columns and flags, the comment lists, the category box of endocrinology and
// the "Get Bio Tests" button of immunology.
#include "results/screens/EditAllChemistry.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class EditAllImm final : public ChemistryTab {
public:
    // index 0 endocrinology, 1 immunology.
    EditAllImm(frmEditAll& screen, int index);

    int index() const { return m_index; }
    bool immunology() const { return m_index == 1; }

    void clear() override;
    void load() override;
    void reloadOutstanding() override { loadOutstanding(grdOutstandings); }
    bool isValidated() const override { return m_valid; }
    std::optional<CommentLock> commentLock() const override;
    QStringList navigationSplitCodes() const override { return splitCodes(lblImmViewSplit); }
    // "Find Last Record" follows the immunology split only.
    QStringList lastRecordSplitCodes() const override { return immunology() ? splitCodes(lblImmViewSplit) : QStringList(); }
    void sexChanged() override;
    void restoreSettings() override;
    void storeSettings() override;

    // What the print requests need of the tab.
    QList<PrintSelectionRow> printSelection() const override;
    void setPrintMarks(PrintMark mark) override;
    bool isAllergy() const override { return IsAllergy(); }
    bool saveForPrint(bool hold) override;
    bool saveForFax() override;
    // Immunology: true when a row ticked for printing is an allergy test.
    bool IsAllergy() const;

    // ---- handlers ----
    void FillTests();                 // FillcEAdd / FillcIAdd
    void cIAdd_Click();
    void cIAdd_LostFocus();
    void tINewValue_LostFocus();
    void tINewValue_KeyDown(int key);
    void cmdIAdd_Click();
    void gImm_Click(int row, int col);
    void grdOutstandings_Click();
    void lblImmViewSplit_Click();
    void cmdIremoveduplicates_Click();
    void bViewImmRepeat_Click();
    void cmdGetBio_Click();           // "Get Bio Tests"
    void lImmRan_Click();
    void conditionBox_Click(int box);
    void txtImmComment_KeyDown(int key);
    void cCat_1_Click();
    bool cmdSaveImm_Click();
    bool saveDetails() override { return cmdSaveImm_Click(); }
    void bValidateImm_Click();

    // Stores the tab (validation, withdrawal, specimen condition, the sample's row);
    // withComments: the comment boxes and, on validation, the recent samples
    // too, in the same transaction.
    void SaveTab(bool validate, bool withdraw, bool withComments = false);

    // ---- controls (names carry the index) ----
    FlexGrid* gImm;
    QComboBox* cISampleType;
    QComboBox* cIAdd;
    QLineEdit* tINewValue;
    QComboBox* cIUnits;
    QPushButton* cmdIAdd;
    QPushButton* cmdSaveImm;
    QPushButton* bValidateImm;
    QGroupBox* Frame12;
    std::array<QCheckBox*, 6> conditionBoxes; // Ih, Iis, Il, Io, Ig, Ij
    QLabel* lImmRan;
    QLabel* lIDelta;
    QLabel* lblRunDate;                        // lblEDate / lblIRundate
    FlexGrid* grdOutstandings;
    QLabel* lblImmViewSplit;
    QPushButton* cmdIremoveduplicates;
    QPushButton* bViewImmRepeat;
    QPushButton* bImmRePrint;
    QPushButton* cmdGetBio;                    // cmdGetBioEnd / cmdGetBio
    QComboBox* cCat_1 = nullptr;               // endocrinology only

protected:
    FlexGrid* resultGrid() const override { return gImm; }
    QPlainTextEdit* commentBox() const override;
    QString detailsMessage() const override;
    void addButtonClick() override { cmdIAdd_Click(); }

private:
    void buildPage();
    void connectHandlers();
    void setSaveEnabled(bool on) override;
    void emptyAddRow();
    int printCol() const { return immunology() ? 9 : 8; }
    int commentCol() const { return immunology() ? 8 : 7; }
    QString splitKey() const { return immunology() ? QStringLiteral("ImmSplit") : QStringLiteral("EndSplit"); }
    QString discipline() const { return immunology() ? QStringLiteral("Imm") : QStringLiteral("End"); }

    int m_index;
    bool m_valid = false;
    bool m_filling = false;
    bool m_copyingCategory = false;
    // The category the results on show were read with (their ranges and
    // definitions), the box's until the tab was read.
    QString m_shownCategory;
    QString shownCategory() const { return m_shownCategory.isEmpty() ? category() : m_shownCategory; }
};

} // namespace qv
