#pragma once
// The biochemistry tab of the general entry screen: the sample's results with
// their ranges, flags, delta lines and print marks; the add row; the specimen
// condition, the fasting label and the comment; save, validation and its
// withdrawal; outstanding requests, the split view, duplicate removal.
#include "results/CalculatedResults.h"
#include "results/screens/EditAllChemistry.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class EditAllBio final : public ChemistryTab {
public:
    explicit EditAllBio(frmEditAll& screen);

    void clear() override;
    void load() override;
    void reloadOutstanding() override { loadOutstanding(grdOutstanding); }
    bool isValidated() const override { return m_valid; }
    std::optional<CommentLock> commentLock() const override;
    QStringList navigationSplitCodes() const override { return splitCodes(lblViewSplit); }
    QStringList lastRecordSplitCodes() const override { return splitCodes(lblViewSplit); }
    void sexChanged() override;
    void restoreSettings() override;
    void storeSettings() override;

    // What the print requests need of the tab.
    QList<PrintSelectionRow> printSelection() const override;
    void setPrintMarks(PrintMark mark) override;
    bool saveForPrint(bool hold) override;
    bool saveForFax() override;
    // The fasting state the tab's label shows (the sample's stored one before the tab was loaded).
    bool fastingSample() const;

    // ---- handlers ----
    void FillcAdd();
    void cISampleType_Click();
    void cAdd_Click();
    void cAdd_LostFocus();
    void tnewvalue_Click();
    void bAddBio_Click();
    void gBio_Click(int row, int col);
    void grdOutstanding_Click();
    void lblViewSplit_Click();
    void lblAss_Click();
    // Shows the link to the neighbouring sample of the same patient; a click
    // loads that sample, as kept here, never as read back from the caption.
    void showAssociated(const AssociatedSample& link);
    void bremoveduplicates_Click();
    void bViewBioRepeat_Click();
    void lRandom_Click();
    void conditionBox_Click(int index);
    void txtBioComment_KeyDown(int key);
    // Save Details: false when nothing was stored (sample 0, or a failure).
    bool cmdSaveBio_Click();
    bool saveDetails() override { return cmdSaveBio_Click(); }
    void bValidateBio_Click();

    // Stores the tab (validation, withdrawal, the specimen condition and the
    // sample's row as the user changed them);
    // withComments: the comment boxes and, on validation, the recent samples
    // too, in the same transaction.
    void SaveBiochemistry(bool validate, bool withdraw, bool withComments = false);

    // ---- controls ----
    FlexGrid* gBio;
    QComboBox* cISampleType_3;
    QComboBox* cAdd;
    QLineEdit* tnewvalue;
    QComboBox* cUnits;
    QPushButton* bAddBio;
    QPushButton* cmdSaveBio;
    QPushButton* bValidateBio;
    QGroupBox* Frame2;
    std::array<QCheckBox*, 6> conditionBoxes; // oH, oS, oL, oO, oG, oJ
    QLabel* lRandom;
    QLabel* ldelta;
    QLabel* lBDate;
    QLabel* lblAss;
    FlexGrid* grdOutstanding;
    QLabel* lblViewSplit;
    QPushButton* bremoveduplicates;
    QPushButton* bViewBioRepeat;
    QPushButton* cmdOrderPhoresis;
    QPushButton* cmdPhoresisComments;
    QPushButton* bReprint; // "Re-Print" (the frame's bReprint_Click)

protected:
    FlexGrid* resultGrid() const override { return gBio; }
    QPlainTextEdit* commentBox() const override;
    QString detailsMessage() const override { return QStringLiteral("Biochemistry Details have changed!"); }
    void addButtonClick() override { bAddBio_Click(); }

private:
    qint64 m_associated = 0; // the sample the associated-glucose link leads to (0 none)
    void buildPage();
    void connectHandlers();
    void showControlRun(const BIEResults& results);
    void showPatientResults(const BIEResults& results);
    void setSaveEnabled(bool on) override;
    void emptyAddRow();

    bool m_valid = false;
    bool m_filling = false; // the add row's lists are being filled
};

} // namespace qv
