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
    // The nine fields and the results typed on the grid, one record with its
    // save: closed while every referred test is valid.
    void watchRecords(LeaveGuard& guard) override;
    EditRecord* detailsRecord() const { return m_details; }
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
    // not yet stored on the lines still there. `overAsRead`: read for another
    // reason than a refusal (a deletion, an order): what is still typed keeps
    // the values it was typed over, so the save of it is refused where
    // another workstation changed them meanwhile.
    void reloadKeepingTyped(bool overAsRead = false);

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

    // A result, returned date or code typed on the grid and not yet stored.
    bool gridTyped() const;
    // The grid's cells as the lines were read (No to the guard's question).
    void revertGrid();

    // The lines as read and shown at load.
    QList<ExtLine> m_lines;
    // The nine fields as read and shown (the record's boxes), closed while
    // every referred test is valid (its lock, as read); whether their row was
    // stored when read.
    EditRecord* m_details = nullptr;
    bool m_etcStored = false;
    // The results, returned dates and codes typed on the grid.
    EditRecord* m_results = nullptr;

    QWidget* m_page = nullptr;
    bool m_valid = false;
    bool m_linkResults = false;
    bool m_loading = false;
};

} // namespace qv
