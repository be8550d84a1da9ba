#pragma once
// The blood gas tab of the general entry screen: the sample's results with
// ranges, flags and delta lines against the patient's previous blood gas
// sample; the add row; the comment; save and validation.
#include "results/screens/EditAllChemistry.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class EditAllBga final : public ChemistryTab {
public:
    explicit EditAllBga(frmEditAll& screen);

    void clear() override;
    void load() override;
    bool isValidated() const override { return m_valid; }
    void sexChanged() override;
    bool saveForPrint(bool hold) override;
    bool saveForFax() override;

    // ---- handlers ----
    void FillcbAdd();
    void cIAdd_Click();
    void cIAdd_LostFocus();
    void cmdIAdd_Click();
    void gBga_Click(int row, int col);
    void bViewBgaRepeat_Click();
    void txtBGaComment_KeyDown(int key);
    bool cmdSaveBGa_Click();
    bool saveDetails() override { return cmdSaveBGa_Click(); }
    void cmdValBG_Click();

    // Stores the sample's row, and with validate the results' validation.
    // withComments: the changed comment boxes are stored with the results.
    void SaveBloodGas(bool validate, bool withComments = false);

    // ---- controls ----
    FlexGrid* gBga;
    QComboBox* cISampleType_2;
    QComboBox* cIAdd_2;
    QLineEdit* tINewValue_2;
    QComboBox* cIUnits_2;
    QPushButton* cmdIAdd_2;
    QPushButton* cmdSaveBGa;
    QPushButton* cmdValBG;
    QLabel* lBgaDelta;
    QLabel* lblBgaDate;
    QPushButton* bViewBgaRepeat;
    QPushButton* bImmRePrint; // "Re-Print", bImmRePrint_2 (the frame's bImmRePrint_Click(2))

protected:
    FlexGrid* resultGrid() const override { return gBga; }
    QPlainTextEdit* commentBox() const override;
    QString detailsMessage() const override { return QStringLiteral("Blood Gas Details have changed!"); }
    void addButtonClick() override { cmdIAdd_Click(); }

private:
    void buildPage();
    void connectHandlers();
    void setSaveEnabled(bool on) override;
    void emptyAddRow();
    bool fastingSample() const;

    bool m_valid = false;
    bool m_filling = false;
};

} // namespace qv
