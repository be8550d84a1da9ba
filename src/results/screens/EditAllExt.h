#pragma once
// The referred-tests tab of the general entry screen: the sample's tests sent
// to outside laboratories with their returned results, dates and codes; nine
// free-text fields; save, validation and its withdrawal; deletion of a test;
// ordering further tests; the referral link's viewer; export of the grid.
#include "results/ExtEntry.h"
#include "results/screens/EditAllTab.h"
#include "results/ExtEntry.h"
#include <optional>
#include <array>

class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class EditAllExt final : public EditAllTab {
public:
    explicit EditAllExt(frmEditAll& screen);

    QWidget* page() override { return m_page; }
    void clear() override { ClearExt(); }
    void load() override { LoadExt(); }
    QList<PendingSave> pendingSaves() const override;
    void markClean() override;
    bool isValidated() const override { return m_valid; }

    void ClearExt();
    void LoadExt();
    // Stores the grid and the nine fields; validate / unvalidate every referred test.
    void SaveExtern(bool validate, bool unvalidate);
    // The referred-test ordering screen for the sample, then the tab again.
    void OrderExternalTests();
    // A result, returned date or code typed on the grid, or a field typed,
    // and not yet stored.
    bool detailsChanged() const;
    // Reads the tab again from what is stored, keeping what was typed and
    // not yet stored on the lines still there (a deletion, an order).
    void reloadKeepingTyped();

    // ---- handlers ----
    void grdExt_Click(int row, int col);
    void txtEtc_Change();
    bool cmdSaveImm_Click();
    void bValidateImm_Click();
    void cmdDel_Click();
    void baddtotests_Click(int index);
    void cmdExcel_Click();

    // ---- controls ----
    FlexGrid* grdExt;
    std::array<QLineEdit*, 9> txtEtc;
    QPushButton* cmdSaveImm_2;
    QPushButton* bValidateImm_2;
    QPushButton* cmdDel;
    std::array<QPushButton*, 2> baddtotests;
    QPushButton* cmdExcel;

private:
    void buildPage();
    void connectHandlers();
    void setSaveEnabled(bool on);
    bool linkHasResults() const { return m_linkResults; }
    // The line read for the grid row (null for none).
    const ExtLine* lineOfRow(int row) const;

    // The lines and the nine fields as read and shown at load.
    QList<ExtLine> m_lines;
    std::optional<EtcRead> m_etcRead;
    EtcFields m_etcShown;

    QWidget* m_page = nullptr;
    bool m_valid = false;
    bool m_linkResults = false;
    bool m_loading = false;
};

} // namespace qv
